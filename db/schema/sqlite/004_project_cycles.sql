-- Projects caught in a parent cycle (a project among its own ancestors) stand
-- at the top of the tree, as the workspace's tree shows them, and the
-- projects below them follow; so every project is listed exactly once.
DROP VIEW V_PROJECT_TREE;
CREATE VIEW V_PROJECT_TREE AS
WITH RECURSIVE
  ROOTED (ID, lvl, mParents) AS (
    SELECT P.ID, 1, CAST(COALESCE(P.NAME, '') AS TEXT)
      FROM VYPROJECTS P
     WHERE P.PRNT IS NULL OR NOT EXISTS (SELECT 1 FROM VYPROJECTS Q WHERE Q.ID = P.PRNT)
    UNION ALL
    SELECT C.ID, ROOTED.lvl + 1, ROOTED.mParents || ' / ' || COALESCE(C.NAME, '')
      FROM VYPROJECTS C JOIN ROOTED ON C.PRNT = ROOTED.ID),
  -- A project no root reaches climbs into a cycle; it meets itself again
  -- within as many steps as there are such projects, or it only hangs below one.
  LOOSE (START, ID, steps) AS (
    SELECT P.ID, P.PRNT, 1 FROM VYPROJECTS P WHERE P.ID NOT IN (SELECT ID FROM ROOTED)
    UNION ALL
    SELECT LOOSE.START, Q.PRNT, LOOSE.steps + 1
      FROM LOOSE JOIN VYPROJECTS Q ON Q.ID = LOOSE.ID
     WHERE LOOSE.ID <> LOOSE.START
       AND LOOSE.steps < (SELECT count(*) FROM VYPROJECTS P WHERE P.ID NOT IN (SELECT ID FROM ROOTED))),
  CYCLIC (ID) AS (SELECT START FROM LOOSE WHERE ID = START),
  BELOW (ID, lvl, mParents) AS (
    SELECT P.ID, 1, CAST(COALESCE(P.NAME, '') AS TEXT) FROM VYPROJECTS P WHERE P.ID IN (SELECT ID FROM CYCLIC)
    UNION ALL
    SELECT C.ID, BELOW.lvl + 1, BELOW.mParents || ' / ' || COALESCE(C.NAME, '')
      FROM VYPROJECTS C JOIN BELOW ON C.PRNT = BELOW.ID
     WHERE C.ID NOT IN (SELECT ID FROM CYCLIC))
SELECT ID, lvl, mParents FROM ROOTED
UNION ALL
SELECT ID, lvl, mParents FROM BELOW;
