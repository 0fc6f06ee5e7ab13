-- Project rights held by the database itself, so that a write made around the
-- screens is refused as the screens refuse it.  A project is governed by the
-- nearest project up its line (itself first, at most 100 levels) that gives
-- roles rights at all; ungoverned projects, the administrator and writes
-- without an application user (installer, generators) are not restricted.
CREATE VIEW V_PROJECT_GOVERNOR AS
WITH RECURSIVE GOVERNED (ID, HOLDER, DEPTH) AS (
  SELECT DISTINCT PROJID, PROJID, 0 FROM VYPROJ_ROLES
  UNION ALL
  SELECT C.ID, GOVERNED.HOLDER, GOVERNED.DEPTH + 1
    FROM VYPROJECTS C JOIN GOVERNED ON C.PRNT = GOVERNED.ID
   WHERE GOVERNED.DEPTH < 100 AND NOT EXISTS (SELECT 1 FROM VYPROJ_ROLES R WHERE R.PROJID = C.ID))
SELECT ID, HOLDER FROM GOVERNED;

-- One row per governed project, user and role the user holds there.
CREATE VIEW V_PROJECT_USER_RIGHTS AS
SELECT G.ID AS PROJID, U.USRNAME, R.CANREAD, R.CANINS, R.CANUPDT, R.CANDEL, R.CANADDFILES, R.CANSCAN,
       R.CANANNOT, R.CANOCR, R.CANPRINT, R.FILEREAD, R.FILEINS, R.FILEUPDT, R.FILEDEL, R.FILEADDFOLDER,
       R.CANMANAGEPRIV, R.FIELDADDALL
  FROM V_PROJECT_GOVERNOR G
  JOIN VYPROJ_ROLES R ON R.PROJID = G.HOLDER
  JOIN KEL_USER_ROLE U ON U.ROLEID = R.ROLEID;

-- Documents: adding needs CANINS (or CANSCAN: a scanned stack starts documents),
-- changing a described column CANUPDT in the project left and the one entered,
-- deleting CANDEL.  Counters and stamps are not the user's edits.
CREATE TRIGGER VYPROJ_DOCS_INSERT_RIGHT BEFORE INSERT ON VYPROJ_DOCS
  WHEN {archive}.kel_app_user() NOT IN ('', 'المدير')
BEGIN
  SELECT RAISE(ABORT, 'ليست لديك صلاحية لهذا العمل في هذا المشروع')
   WHERE NEW.PROJID IN (SELECT ID FROM V_PROJECT_GOVERNOR)
     AND NOT EXISTS (SELECT 1 FROM V_PROJECT_USER_RIGHTS V WHERE V.PROJID = NEW.PROJID
                        AND V.USRNAME = {archive}.kel_app_user() AND '1' IN (V.CANINS, V.CANSCAN));
END;
CREATE TRIGGER VYPROJ_DOCS_UPDATE_RIGHT BEFORE UPDATE OF PROJID, NAME, NO, NOTES, ZSTATUSID, ZSECRETID, ISDELETED,
  ISACTIVE, ZTMPLTID, FULLTEXT ON VYPROJ_DOCS
  WHEN {archive}.kel_app_user() NOT IN ('', 'المدير')
BEGIN
  SELECT RAISE(ABORT, 'ليست لديك صلاحية لهذا العمل في هذا المشروع')
    FROM (SELECT OLD.PROJID AS P UNION SELECT NEW.PROJID) T
   WHERE T.P IN (SELECT ID FROM V_PROJECT_GOVERNOR)
     AND NOT EXISTS (SELECT 1 FROM V_PROJECT_USER_RIGHTS V WHERE V.PROJID = T.P
                        AND V.USRNAME = {archive}.kel_app_user() AND V.CANUPDT = '1');
END;
CREATE TRIGGER VYPROJ_DOCS_DELETE_RIGHT BEFORE DELETE ON VYPROJ_DOCS
  WHEN {archive}.kel_app_user() NOT IN ('', 'المدير')
BEGIN
  SELECT RAISE(ABORT, 'ليست لديك صلاحية لهذا العمل في هذا المشروع')
   WHERE OLD.PROJID IN (SELECT ID FROM V_PROJECT_GOVERNOR)
     AND NOT EXISTS (SELECT 1 FROM V_PROJECT_USER_RIGHTS V WHERE V.PROJID = OLD.PROJID
                        AND V.USRNAME = {archive}.kel_app_user() AND V.CANDEL = '1');
END;

-- Files and folders: adding needs one of the rights that add a row (FILEINS,
-- a folder, a picture, a scan), changing a described column FILEUPDT, deleting
-- FILEDEL (or CANDEL: a document's deletion takes its files).  A content is
-- written with its description (which is checked) or right after its new row;
-- the content column is not watched, as the stamp trigger does not watch it.
CREATE TRIGGER VYPROJ_DOCS_FOLDERS_INSERT_RIGHT BEFORE INSERT ON VYPROJ_DOCS_FOLDERS
  WHEN {archive}.kel_app_user() NOT IN ('', 'المدير')
BEGIN
  SELECT RAISE(ABORT, 'ليست لديك صلاحية لهذا العمل في هذا المشروع')
   WHERE NEW.PROJID IN (SELECT ID FROM V_PROJECT_GOVERNOR)
     AND NOT EXISTS (SELECT 1 FROM V_PROJECT_USER_RIGHTS V WHERE V.PROJID = NEW.PROJID
                        AND V.USRNAME = {archive}.kel_app_user()
                        AND '1' IN (V.FILEINS, V.FILEADDFOLDER, V.CANADDFILES, V.CANSCAN));
END;
CREATE TRIGGER VYPROJ_DOCS_FOLDERS_UPDATE_RIGHT BEFORE UPDATE OF PROJID, DOCID, ISFOLDER, NAME, PATH, PRNT, NOTES,
  FILE_ON_SERVER, FILE_OR_LOB, FILE_MIME, FILE_EXT ON VYPROJ_DOCS_FOLDERS
  WHEN {archive}.kel_app_user() NOT IN ('', 'المدير')
BEGIN
  SELECT RAISE(ABORT, 'ليست لديك صلاحية لهذا العمل في هذا المشروع')
    FROM (SELECT OLD.PROJID AS P UNION SELECT NEW.PROJID) T
   WHERE T.P IN (SELECT ID FROM V_PROJECT_GOVERNOR)
     AND NOT EXISTS (SELECT 1 FROM V_PROJECT_USER_RIGHTS V WHERE V.PROJID = T.P
                        AND V.USRNAME = {archive}.kel_app_user() AND V.FILEUPDT = '1');
END;
CREATE TRIGGER VYPROJ_DOCS_FOLDERS_DELETE_RIGHT BEFORE DELETE ON VYPROJ_DOCS_FOLDERS
  WHEN {archive}.kel_app_user() NOT IN ('', 'المدير')
BEGIN
  SELECT RAISE(ABORT, 'ليست لديك صلاحية لهذا العمل في هذا المشروع')
   WHERE OLD.PROJID IN (SELECT ID FROM V_PROJECT_GOVERNOR)
     AND NOT EXISTS (SELECT 1 FROM V_PROJECT_USER_RIGHTS V WHERE V.PROJID = OLD.PROJID
                        AND V.USRNAME = {archive}.kel_app_user() AND '1' IN (V.FILEDEL, V.CANDEL));
END;
