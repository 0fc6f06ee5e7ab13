-- Statements both backends run as they stand.  Tokens: {manager} and
-- {archive} name the schemas, {now} is the server's current date and time.
-- Every value is a named placeholder.

-- name: session.server_date
SELECT {now} AS sj

-- name: login.load_user
SELECT * FROM {manager}.KEL_USER WHERE USRNAME = :name

-- name: login.set_last_login
UPDATE {manager}.KEL_USER SET LastLogin = {now} WHERE USRNAME = :name

-- name: login.privileges
SELECT KEL_PRIVS.*
  FROM {manager}.KEL_ROLE_PRIV
  JOIN {manager}.KEL_USER_ROLE ON KEL_ROLE_PRIV.ROLEID = KEL_USER_ROLE.ROLEID
  JOIN {manager}.KEL_PRIVS ON KEL_PRIVS.ID = KEL_ROLE_PRIV.PRIVID
 WHERE KEL_USER_ROLE.USRNAME = :name

-- name: login.change_password
UPDATE {manager}.KEL_USER SET PWD = :pwd, LAST_PWD_CHANGE = {now} WHERE USRNAME = :name

-- name: login.rehash_password
UPDATE {manager}.KEL_USER SET PWD = :pwd WHERE USRNAME = :name

-- name: login.inc_bad_logins
UPDATE {manager}.KEL_USER SET BAD_LOGIN_CO = COALESCE(BAD_LOGIN_CO, 0) + 1 WHERE USRNAME = :name
