-- A role holds each privilege once: a second grant of the same privilege is
-- refused by the database (the administration screen reports it).
DELETE FROM {manager}.KEL_ROLE_PRIV
 WHERE ID NOT IN (SELECT MIN(ID) FROM {manager}.KEL_ROLE_PRIV GROUP BY ROLEID, PRIVID);
CREATE UNIQUE INDEX KEL_ROLE_PRIV_ONCE ON {manager}.KEL_ROLE_PRIV (ROLEID, PRIVID);
