-- Project rights held by the database itself, so that a write made around the
-- screens is refused as the screens refuse it.  A project is governed by the
-- nearest project up its line (itself first, at most 100 levels) that gives
-- roles rights at all; ungoverned projects, the administrator and sessions
-- that named no application user (installer, generators) are not restricted.
CREATE VIEW {archive}.V_PROJECT_GOVERNOR AS
WITH RECURSIVE GOVERNED (ID, HOLDER, DEPTH) AS (
  SELECT DISTINCT PROJID, PROJID, 0 FROM {archive}.VYPROJ_ROLES
  UNION ALL
  SELECT C.ID, GOVERNED.HOLDER, GOVERNED.DEPTH + 1
    FROM {archive}.VYPROJECTS C JOIN GOVERNED ON C.PRNT = GOVERNED.ID
   WHERE GOVERNED.DEPTH < 100 AND NOT EXISTS (SELECT 1 FROM {archive}.VYPROJ_ROLES R WHERE R.PROJID = C.ID))
SELECT ID, HOLDER FROM GOVERNED;

-- One row per governed project, user and role the user holds there.
CREATE VIEW {archive}.V_PROJECT_USER_RIGHTS AS
SELECT G.ID AS PROJID, U.USRNAME, R.CANREAD, R.CANINS, R.CANUPDT, R.CANDEL, R.CANADDFILES, R.CANSCAN,
       R.CANANNOT, R.CANOCR, R.CANPRINT, R.FILEREAD, R.FILEINS, R.FILEUPDT, R.FILEDEL, R.FILEADDFOLDER,
       R.CANMANAGEPRIV, R.FIELDADDALL
  FROM {archive}.V_PROJECT_GOVERNOR G
  JOIN {archive}.VYPROJ_ROLES R ON R.PROJID = G.HOLDER
  JOIN {manager}.KEL_USER_ROLE U ON U.ROLEID = R.ROLEID;

-- Refuses the write unless the session's user holds one of the named rights in
-- the project (or the project is not governed).
CREATE FUNCTION {archive}.kel_check_project_right(project BIGINT, rights TEXT[]) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM {archive}.V_PROJECT_GOVERNOR G WHERE G.ID = project)
     AND NOT EXISTS (SELECT 1 FROM {archive}.V_PROJECT_USER_RIGHTS V, jsonb_each_text(to_jsonb(V)) E
                      WHERE V.PROJID = project AND V.USRNAME = current_setting('kel.app_user', true)
                        AND upper(E.key) = ANY (rights) AND E.value = '1') THEN
    RAISE EXCEPTION 'ليست لديك صلاحية لهذا العمل في هذا المشروع' USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;

-- The trigger's arguments are the rights any one of which allows the write;
-- an update is checked in the project the row leaves and the one it enters.
CREATE FUNCTION {archive}.kel_require_project_right() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'INSERT' THEN
    PERFORM {archive}.kel_check_project_right(OLD.PROJID, TG_ARGV);
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  PERFORM {archive}.kel_check_project_right(NEW.PROJID, TG_ARGV);
  RETURN NEW;
END
$$;

-- Documents: adding needs CANINS (or CANSCAN: a scanned stack starts documents),
-- changing a described column CANUPDT, deleting CANDEL.  Files and folders:
-- adding needs one of the rights that add a row, changing a described column
-- FILEUPDT, deleting FILEDEL (or CANDEL: a document's deletion takes its files).
-- Counters, stamps and the content column are left out as the SQLite archive
-- leaves them out: a content is written with its description or right after
-- its new row.
CREATE TRIGGER VYPROJ_DOCS_INSERT_RIGHT BEFORE INSERT ON {archive}.VYPROJ_DOCS FOR EACH ROW
  WHEN (COALESCE(current_setting('kel.app_user', true), '') NOT IN ('', 'المدير'))
  EXECUTE FUNCTION {archive}.kel_require_project_right('CANINS', 'CANSCAN');
CREATE TRIGGER VYPROJ_DOCS_UPDATE_RIGHT BEFORE UPDATE OF PROJID, NAME, NO, NOTES, ZSTATUSID, ZSECRETID, ISDELETED,
  ISACTIVE, ZTMPLTID, FULLTEXT ON {archive}.VYPROJ_DOCS FOR EACH ROW
  WHEN (COALESCE(current_setting('kel.app_user', true), '') NOT IN ('', 'المدير'))
  EXECUTE FUNCTION {archive}.kel_require_project_right('CANUPDT');
CREATE TRIGGER VYPROJ_DOCS_DELETE_RIGHT BEFORE DELETE ON {archive}.VYPROJ_DOCS FOR EACH ROW
  WHEN (COALESCE(current_setting('kel.app_user', true), '') NOT IN ('', 'المدير'))
  EXECUTE FUNCTION {archive}.kel_require_project_right('CANDEL');
CREATE TRIGGER VYPROJ_DOCS_FOLDERS_INSERT_RIGHT BEFORE INSERT ON {archive}.VYPROJ_DOCS_FOLDERS FOR EACH ROW
  WHEN (COALESCE(current_setting('kel.app_user', true), '') NOT IN ('', 'المدير'))
  EXECUTE FUNCTION {archive}.kel_require_project_right('FILEINS', 'FILEADDFOLDER', 'CANADDFILES', 'CANSCAN');
CREATE TRIGGER VYPROJ_DOCS_FOLDERS_UPDATE_RIGHT BEFORE UPDATE OF PROJID, DOCID, ISFOLDER, NAME, PATH, PRNT, NOTES,
  FILE_ON_SERVER, FILE_OR_LOB, FILE_MIME, FILE_EXT ON {archive}.VYPROJ_DOCS_FOLDERS FOR EACH ROW
  WHEN (COALESCE(current_setting('kel.app_user', true), '') NOT IN ('', 'المدير'))
  EXECUTE FUNCTION {archive}.kel_require_project_right('FILEUPDT');
CREATE TRIGGER VYPROJ_DOCS_FOLDERS_DELETE_RIGHT BEFORE DELETE ON {archive}.VYPROJ_DOCS_FOLDERS FOR EACH ROW
  WHEN (COALESCE(current_setting('kel.app_user', true), '') NOT IN ('', 'المدير'))
  EXECUTE FUNCTION {archive}.kel_require_project_right('FILEDEL', 'CANDEL');
