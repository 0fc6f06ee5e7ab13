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

-- name: archive.project_parents
SELECT mParents FROM {archive}.V_PROJECT_TREE WHERE ID = :project

-- name: archive.template_of_project
WITH RECURSIVE UP (ID, PRNT, lvl) AS (
  SELECT ID, PRNT, 1 FROM {archive}.VYPROJECTS WHERE ID = :project
  UNION ALL
  SELECT P.ID, P.PRNT, UP.lvl + 1 FROM {archive}.VYPROJECTS P JOIN UP ON P.ID = UP.PRNT
   WHERE P.ID <> UP.ID AND UP.lvl < 100) -- a project among its own ancestors ends the walk
-- Past the root comes the top level (PROJID 0), which every project reaches.
, LEVELS (ID, lvl) AS (
  SELECT ID, lvl FROM UP
  UNION ALL
  SELECT 0, max(lvl) + 1 FROM UP HAVING count(*) > 0)
SELECT metaid, min(lvl) AS minlvl
  FROM (SELECT LEVELS.lvl, (SELECT max(M.ID) FROM {archive}.T_METADATA M WHERE M.PROJID = LEVELS.ID) AS metaid
          FROM LEVELS) X
 WHERE metaid IS NOT NULL
 GROUP BY metaid
 ORDER BY minlvl

-- name: archive.top_level_templates
SELECT count(*) FROM {archive}.T_METADATA WHERE PROJID = 0

-- name: archive.find_project
SELECT ID FROM {archive}.VYPROJECTS WHERE :project IN (CAST(ID AS VARCHAR(30)), NAME)

-- name: archive.insert_template
INSERT INTO {archive}.T_METADATA (ID, PROJID, PARENTID, OBJ, TABLE_NAME, TABLE_NAME_AR)
VALUES (:id, :project, :parent, :obj, :table, :caption)

-- name: archive.insert_template_field
INSERT INTO {archive}.T_METADATA_FLDS (ID, METAID, NAME, NAME_AR) VALUES (:id, :meta, :name, :label)

-- name: archive.insert_folder
INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, FILE_OR_LOB, FILE_MIME, FILE_EXT)
VALUES (:id, :project, :document, 1, :name, 'ضمن قاعدة البيانات', 1, 'null', 'null')

-- name: archive.child_projects
SELECT count(*) FROM {archive}.VYPROJECTS WHERE COALESCE(PRNT, 0) = :project AND ID <> :project

-- name: archive.document_file_count
SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = :document AND COALESCE(ISFOLDER, 0) <> 1

-- name: archive.delete_document_annotations
DELETE FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION
 WHERE DOC_FILEID IN (SELECT ID FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = :document)

-- name: archive.delete_document_versions
DELETE FROM {archive}.VYPROJ_DOCS_FILES_VERSION
 WHERE DOCID = :document OR FILEID IN (SELECT ID FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = :document)

-- name: archive.delete_document_files
DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = :document

-- name: archive.delete_document_full_text
DELETE FROM {archive}.FULLSEARCH_MASTER WHERE MASTERID = :document OR ID = :document

-- name: archive.template_tables
SELECT TABLE_NAME, PARENTID FROM {archive}.T_METADATA WHERE ID = :template OR PARENTID = :template

-- name: archive.parent_within_project
WITH RECURSIVE UP (ID, PRNT, steps) AS (
  SELECT ID, PRNT, 1 FROM {archive}.VYPROJECTS WHERE ID = :parent
  UNION ALL
  SELECT P.ID, P.PRNT, UP.steps + 1 FROM {archive}.VYPROJECTS P JOIN UP ON P.ID = UP.PRNT
   WHERE UP.ID <> :project -- the climb stops at the project, and a cycle above it ends by the count
     AND UP.steps < (SELECT count(*) FROM {archive}.VYPROJECTS))
SELECT count(*) FROM UP WHERE ID = :project

-- name: archive.project_count
SELECT count(*) FROM {archive}.VYPROJECTS

-- name: archive.template_text
SELECT OBJ FROM {archive}.T_METADATA WHERE ID = :template

-- name: archive.project_templates
SELECT count(*) FROM {archive}.T_METADATA WHERE COALESCE(PROJID, -1) <> 0

-- name: archive.tiff_files
SELECT ID FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE FILE_MIME = 'image/tiff' ORDER BY ID

-- name: archive.set_file_content
UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET BIN_ON_DB = :content WHERE ID = :file

-- Datasets' texts: the lists a screen opens (TKelSet::setStatement).

-- name: workspace.projects
select * from {archive}.V_PROJECTS

-- name: workspace.documents
select VYPROJ_DOCS.*,
COALESCE(VYPROJECTS.NAME, '') || '-' || COALESCE(CAST(VYPROJECTS.ID AS VARCHAR(30)), '') prjname,
ZDOC_STATUS.NAME stsname, ZDOC_SECRET.NAME secname
from {archive}.VYPROJ_DOCS
left join {archive}.VYPROJECTS on VYPROJ_DOCS.PROJID = VYPROJECTS.ID
left join {archive}.ZDOC_STATUS on VYPROJ_DOCS.ZSTATUSID = ZDOC_STATUS.ID
left join {archive}.ZDOC_SECRET on VYPROJ_DOCS.ZSECRETID = ZDOC_SECRET.ID
where VYPROJ_DOCS.PROJID = :pid

-- name: workspace.files
SELECT ID, PROJID, DOCID, ISFOLDER, NAME, PATH, COALESCE(PRNT, 0) PRNT, NOTES,
VYCRT_USER, VYCRT_DAT, VYUPDT_USER, VYUPDT_DAT, FILE_ON_SERVER, FILE_OR_LOB,
FILE_MIME, FILE_EXT FROM {archive}.VYPROJ_DOCS_FOLDERS where docid = :pid

-- name: workspace.versions
SELECT ID, PROJID, DOCID, FILEID, FILENAME, NOTE, FILELINK, FILEFORMAT, VIEWCO,
DOWNLOADCO, ISDELETED, ISACTIVE, FILE_MIME, VYCRT_USER, VYCRT_DAT, VYUPDT_USER,
VYUPDT_DAT FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE FILEID = :pid

-- name: workspace.child_project
Select VYPROJECTS.* from {archive}.VYPROJECTS where id = :pid

-- name: template.document
select VYPROJ_DOCS.* from {archive}.VYPROJ_DOCS where VYPROJ_DOCS.ID = :pid

-- name: filter.header
Select keltbl.* from {manager}.KEL_FILTER keltbl where ID = :pfilter

-- name: filter.rows
Select keltbl.* from {manager}.KEL_FILTER_ITEMS keltbl where FILTERID = :pfilter

-- name: annotation.file_row_exists
SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = :file AND COALESCE(ISFOLDER, 0) <> 1

-- name: annotation.file_marks
SELECT ID, ZANNOTATION_TYPE_ID, PAGE_NO, LEFTX, TOPX, RIGHTX, BOTTOMX, VISIBLEX, ANNOTATION_COLOR, TEXT, FONT_NAME,
       FONT_SIZE, FONT_COLOR, ISBOLD, ISITALIC, ISUNDERLINE, ISSTRIKEOUT, ISHIGHLIGHT, ISFILLED, PENWIDTH, LINE_SIZE,
       LINE_ORIENTATION, IMAGE_TRANSPARENT, FDATA
  FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION
 WHERE DOC_FILEID = :file
 ORDER BY ID

-- name: annotation.file_mark_keys
SELECT ID FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION WHERE DOC_FILEID = :file

-- name: annotation.insert
INSERT INTO {archive}.VYPROJ_DOCS_FILES_ANNOTATION
  (ID, DOC_FILEID, ZANNOTATION_TYPE_ID, PAGE_NO, LEFTX, TOPX, RIGHTX, BOTTOMX, VISIBLEX, ANNOTATION_COLOR, TEXT,
   TEXT_LENGTH, FONT_NAME, FONT_NAME_LENGTH, FONT_SIZE, FONT_COLOR, ISBOLD, ISITALIC, ISUNDERLINE, ISSTRIKEOUT,
   ISHIGHLIGHT, ISFILLED, PENWIDTH, LINE_SIZE, LINE_ORIENTATION, IMAGE_TRANSPARENT, FDATA)
VALUES (:id, :file, :kind, :page, :leftx, :topx, :rightx, :bottomx, :visible, :color, :text,
        :text_length, :font_name, :font_name_length, :font_size, :font_color, :bold, :italic, :underline, :strikeout,
        :highlight, :filled, :pen_width, :line_size, :line_orientation, :transparent, :picture)

-- name: annotation.update
UPDATE {archive}.VYPROJ_DOCS_FILES_ANNOTATION
   SET ZANNOTATION_TYPE_ID = :kind, PAGE_NO = :page, LEFTX = :leftx, TOPX = :topx, RIGHTX = :rightx,
       BOTTOMX = :bottomx, VISIBLEX = :visible, ANNOTATION_COLOR = :color, TEXT = :text, TEXT_LENGTH = :text_length,
       FONT_NAME = :font_name, FONT_NAME_LENGTH = :font_name_length, FONT_SIZE = :font_size, FONT_COLOR = :font_color,
       ISBOLD = :bold, ISITALIC = :italic, ISUNDERLINE = :underline, ISSTRIKEOUT = :strikeout,
       ISHIGHLIGHT = :highlight, ISFILLED = :filled, PENWIDTH = :pen_width, LINE_SIZE = :line_size,
       LINE_ORIENTATION = :line_orientation, IMAGE_TRANSPARENT = :transparent, FDATA = :picture
 WHERE ID = :id AND DOC_FILEID = :file

-- name: annotation.delete
DELETE FROM {archive}.VYPROJ_DOCS_FILES_ANNOTATION WHERE ID = :id

-- The image editor's file rows.

-- name: editor.file_row
SELECT ID, PROJID, DOCID, PRNT, NAME, FILE_EXT, FILE_MIME, BIN_ON_DB
  FROM {archive}.VYPROJ_DOCS_FOLDERS
 WHERE ID = :file AND COALESCE(ISFOLDER, 0) <> 1

-- name: editor.insert_file_row
INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, FILE_OR_LOB, PRNT, FILE_MIME, FILE_EXT)
VALUES (:id, :project, :document, 0, :name, :path, 1, :folder, :mime, :ext)

-- name: report.templates
SELECT * FROM {manager}.KEL_REPORT WHERE FormNAME = :formname ORDER BY ID

-- name: report.template_items
SELECT * FROM {manager}.KEL_REPORT_Items WHERE REPID = :repid ORDER BY ORDR

-- name: report.insert_template
INSERT INTO {manager}.KEL_REPORT (ID, PROGID, USRNAME, FormNAME, REPNAME) VALUES (:id, :progid, '', :formname, :repname)

-- name: report.update_template
UPDATE {manager}.KEL_REPORT
   SET REPNAME = :repname, GroupField = :groupfield, REPTITLE = :title, ROWHIGHT = :rowheight,
       TITLEHIGHT = :titleheight, SIGNERHIGHT = :signerheight, SUMHIGHT = :sumheight, DEST = :dest, PAPER = :paper,
       SumLineCo = :sumlineco, TitleOnallPages = :titleonallpages, TAILID = :tailid
 WHERE ID = :id

-- name: report.delete_template
DELETE FROM {manager}.KEL_REPORT WHERE ID = :id

-- name: report.delete_items
DELETE FROM {manager}.KEL_REPORT_Items WHERE REPID = :repid

-- name: report.insert_item
INSERT INTO {manager}.KEL_REPORT_Items
  (ID, REPID, ORDR, FieldIndex, FieldName, TitleCaption, TitleFont, DataFont, Width, SSum, CHECKED, DTyp)
VALUES (:id, :repid, :ordr, :fieldindex, :fieldname, :titlecaption, :titlefont, :datafont, :width, :ssum, :checked,
        :dtyp)

-- name: report.tail
SELECT * FROM {manager}.KEL_REPTAIL WHERE ID = :tail

-- name: report.tail_items
SELECT * FROM {manager}.KEL_REPTAIL_ITEMS WHERE REPTAILID = :tail ORDER BY ORDR, ID

-- name: report.tails
SELECT * FROM {manager}.KEL_REPTAIL ORDER BY ID

-- name: report.footers
SELECT * FROM {manager}.KEL_REPTAIL WHERE PROGID = :pProg ORDER BY ID

-- name: report.footer_items
SELECT keltbl.* FROM {manager}.KEL_REPTAIL_ITEMS keltbl WHERE REPTAILID = :pTail ORDER BY ORDR, ID

-- Users, roles and privileges administration.  Display names of codes are
-- joined, so that a grant whose role is gone still shows.

-- name: admin.users
SELECT KEL_USER.* FROM {manager}.KEL_USER

-- name: admin.user
SELECT * FROM {manager}.KEL_USER WHERE USRNAME = :pusrname

-- name: admin.user_roles
SELECT KEL_USER_ROLE.*, KEL_ROLE.NAME rolename
  FROM {manager}.KEL_USER_ROLE
  LEFT JOIN {manager}.KEL_ROLE ON KEL_ROLE.ID = KEL_USER_ROLE.ROLEID
 WHERE KEL_USER_ROLE.USRNAME = :pusrname

-- name: admin.all_grants
SELECT KEL_USER_ROLE.*, KEL_ROLE.NAME ROLEname, KEL_PROG.NAME PROGname
  FROM {manager}.KEL_USER_ROLE
  LEFT JOIN {manager}.KEL_ROLE ON KEL_ROLE.ID = KEL_USER_ROLE.ROLEID
  LEFT JOIN {manager}.KEL_PROG ON KEL_PROG.ID = KEL_USER_ROLE.PROGID

-- name: admin.roles
SELECT KEL_ROLE.* FROM {manager}.KEL_ROLE

-- name: admin.role_privileges
SELECT KEL_ROLE_PRIV.*, KEL_PRIVS.NAME privsname
  FROM {manager}.KEL_ROLE_PRIV
  LEFT JOIN {manager}.KEL_PRIVS ON KEL_PRIVS.ID = KEL_ROLE_PRIV.PRIVID
 WHERE KEL_ROLE_PRIV.ROLEID = :roled

-- name: admin.privileges
SELECT * FROM {manager}.KEL_PRIVS ORDER BY ID

-- Backups and their log.

-- name: backup.log
SELECT * FROM {manager}.KEL_BACKUP

-- name: backup.begin
INSERT INTO {manager}.KEL_BACKUP (ID, SDAT, FILENAME, FILEDIR, BACK_OPT, USRNAME)
VALUES (:id, {now}, :filename, :filedir, :options, :usrname)

-- name: backup.finish
UPDATE {manager}.KEL_BACKUP SET BACK_RES = :result, FILE_SIZE = :size, EDATE = {now} WHERE ID = :id
-- name: mail.list
SELECT * FROM {archive}.MAIL
 WHERE (CAST(:pimportant AS VARCHAR(10)) IS NULL OR MAIL.MAILISIMPORTANT = :pimportant)
   AND (CAST(:pmarked AS VARCHAR(10)) IS NULL OR MAIL.MAILISMARKED = :pmarked)
   AND (CAST(:pisread AS VARCHAR(10)) IS NULL OR MAIL.MAILISREAD = :pisread)

-- name: rights.role_count
SELECT count(*) FROM {archive}.VYPROJ_ROLES WHERE PROJID = :project AND ROLEID = :role

-- name: rights.insert_role
INSERT INTO {archive}.VYPROJ_ROLES (ID, PROJID, ROLEID, CANMANAGEPRIV, CANREAD, CANINS, CANUPDT, CANDEL, CANADDFILES,
  CANSCAN, CANANNOT, CANOCR, CANPRINT, FILEREAD, FILEINS, FILEUPDT, FILEDEL, FILEADDFOLDER, FIELDADDALL)
VALUES (:id, :project, :role, '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0')

-- name: rights.template
SELECT ID, PARENTID, TABLE_NAME_AR FROM {archive}.T_METADATA WHERE ID = :template

-- name: rights.detail_templates
SELECT ID, TABLE_NAME_AR FROM {archive}.T_METADATA WHERE PARENTID = :template ORDER BY ID

-- name: rights.template_fields
SELECT ID, NAME FROM {archive}.T_METADATA_FLDS WHERE METAID = :template ORDER BY ID

-- name: rights.insert_field
INSERT INTO {archive}.VYPROJ_ROLES_FIELDS (ID, PROJID, PROJ_ROLEID, FILEDID, FIELDNAME, CANREAD, CANWRITE, ISREQUIRED)
VALUES (:id, :project, :role, :field, :name, '0', '0', '1')

-- name: rights.insert_detail_field
INSERT INTO {archive}.VYPROJ_ROLES_DTL_FIELDS (ID, PROJID, PROJ_ROLEID, FILEDID, FIELDNAME, CANREAD, CANWRITE, ISREQUIRED)
VALUES (:id, :project, :role, :field, :name, '0', '0', '1')

-- name: rights.delete_detail_fields
DELETE FROM {archive}.VYPROJ_ROLES_DTL_FIELDS WHERE PROJ_ROLEID = :role

-- name: rights.delete_fields
DELETE FROM {archive}.VYPROJ_ROLES_FIELDS WHERE PROJ_ROLEID = :role

-- name: rights.delete_role
DELETE FROM {archive}.VYPROJ_ROLES WHERE ID = :role

-- name: rights.roles
select 1 ISCHECKED, VYPROJ_ROLES.*, KEL_ROLE.NAME ROLENAME
from {archive}.VYPROJ_ROLES
left join {manager}.KEL_ROLE on KEL_ROLE.ID = VYPROJ_ROLES.ROLEID
where VYPROJ_ROLES.projid = :pid

-- name: rights.role_fields
select 1 ISCHECKED, VYPROJ_ROLES_FIELDS.* from {archive}.VYPROJ_ROLES_FIELDS
where VYPROJ_ROLES_FIELDS.PROJ_ROLEID = :pROLLID

-- name: rights.role_detail_fields
select 1 ISCHECKED, VYPROJ_ROLES_DTL_FIELDS.* from {archive}.VYPROJ_ROLES_DTL_FIELDS
where VYPROJ_ROLES_DTL_FIELDS.PROJ_ROLEID = :pROLLID

-- name: rights.holder_project
WITH RECURSIVE climb (ID, PRNT, DEPTH) AS (
  SELECT ID, PRNT, 0 FROM {archive}.VYPROJECTS WHERE ID = :project
  UNION ALL
  SELECT p.ID, p.PRNT, climb.DEPTH + 1
    FROM climb JOIN {archive}.VYPROJECTS p ON p.ID = climb.PRNT
   WHERE climb.DEPTH < 100
     AND NOT EXISTS (SELECT 1 FROM {archive}.VYPROJ_ROLES r WHERE r.PROJID = climb.ID))
SELECT climb.ID FROM climb
 WHERE EXISTS (SELECT 1 FROM {archive}.VYPROJ_ROLES r WHERE r.PROJID = climb.ID)
 ORDER BY climb.DEPTH
 LIMIT 1

-- name: rights.user_rights
SELECT MAX(CASE WHEN r.CANREAD = '1' THEN 1 ELSE 0 END) CANREAD,
       MAX(CASE WHEN r.CANINS = '1' THEN 1 ELSE 0 END) CANINS,
       MAX(CASE WHEN r.CANUPDT = '1' THEN 1 ELSE 0 END) CANUPDT,
       MAX(CASE WHEN r.CANDEL = '1' THEN 1 ELSE 0 END) CANDEL,
       MAX(CASE WHEN r.CANADDFILES = '1' THEN 1 ELSE 0 END) CANADDFILES,
       MAX(CASE WHEN r.CANSCAN = '1' THEN 1 ELSE 0 END) CANSCAN,
       MAX(CASE WHEN r.CANANNOT = '1' THEN 1 ELSE 0 END) CANANNOT,
       MAX(CASE WHEN r.CANOCR = '1' THEN 1 ELSE 0 END) CANOCR,
       MAX(CASE WHEN r.CANPRINT = '1' THEN 1 ELSE 0 END) CANPRINT,
       MAX(CASE WHEN r.FILEREAD = '1' THEN 1 ELSE 0 END) FILEREAD,
       MAX(CASE WHEN r.FILEINS = '1' THEN 1 ELSE 0 END) FILEINS,
       MAX(CASE WHEN r.FILEUPDT = '1' THEN 1 ELSE 0 END) FILEUPDT,
       MAX(CASE WHEN r.FILEDEL = '1' THEN 1 ELSE 0 END) FILEDEL,
       MAX(CASE WHEN r.FILEADDFOLDER = '1' THEN 1 ELSE 0 END) FILEADDFOLDER,
       MAX(CASE WHEN r.CANMANAGEPRIV = '1' THEN 1 ELSE 0 END) CANMANAGEPRIV,
       MAX(CASE WHEN r.FIELDADDALL = '1' THEN 1 ELSE 0 END) FIELDADDALL
  FROM {archive}.VYPROJ_ROLES r
  JOIN {manager}.KEL_USER_ROLE u ON u.ROLEID = r.ROLEID
 WHERE r.PROJID = :holder AND u.USRNAME = :user

-- name: rights.user_field_rights
-- The header's fields (DETAIL 0) and the detail grid's (DETAIL 1) in one reading.
SELECT f.DETAIL, f.FIELDNAME,
       MAX(CASE WHEN f.CANREAD = '1' THEN 1 ELSE 0 END) CANREAD,
       MAX(CASE WHEN f.CANWRITE = '1' THEN 1 ELSE 0 END) CANWRITE
  FROM (SELECT 0 AS DETAIL, PROJ_ROLEID, FIELDNAME, CANREAD, CANWRITE FROM {archive}.VYPROJ_ROLES_FIELDS
        UNION ALL
        SELECT 1, PROJ_ROLEID, FIELDNAME, CANREAD, CANWRITE FROM {archive}.VYPROJ_ROLES_DTL_FIELDS) f
  JOIN {archive}.VYPROJ_ROLES r ON r.ID = f.PROJ_ROLEID
  JOIN {manager}.KEL_USER_ROLE u ON u.ROLEID = r.ROLEID
 WHERE r.PROJID = :holder AND u.USRNAME = :user
 GROUP BY f.DETAIL, f.FIELDNAME

-- name: rights.user_count
SELECT count(*) FROM {manager}.KEL_USER WHERE USRNAME = :user

-- name: rights.insert_user
INSERT INTO {manager}.KEL_USER (USRNAME, LOCKD) VALUES (:user, 'لا')

-- name: rights.role_named
SELECT ID FROM {manager}.KEL_ROLE WHERE NAME = :role ORDER BY ID

-- name: rights.insert_named_role
INSERT INTO {manager}.KEL_ROLE (ID, NAME, PROGID) VALUES (:id, :role, :program)

-- name: rights.program_privileges
SELECT ID FROM {manager}.KEL_PRIVS WHERE PROGID = :program ORDER BY ID

-- name: rights.insert_role_privilege
INSERT INTO {manager}.KEL_ROLE_PRIV (ID, ROLEID, PRIVID, PROGID) VALUES (:id, :role, :privilege, :program)

-- name: rights.user_role_count
SELECT count(*) FROM {manager}.KEL_USER_ROLE WHERE USRNAME = :user AND ROLEID = :role

-- name: rights.insert_user_role
INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID, PROGID) VALUES (:id, :user, :role, :program)
-- The multi-page scan: a document a blank sheet starts, and each page as a JPEG file row.

-- name: scan.insert_document
INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME, ZSTATUSID, ISDELETED)
VALUES (:id, :project, 'Auto', 1, 'no')

-- name: scan.insert_page
INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, FILE_OR_LOB, FILE_MIME, FILE_EXT, BIN_ON_DB)
VALUES (:id, :project, :document, 0, 'name', 'path', 1, 'image/jpeg', 'jpg', :content)

-- Stored files: their content read out, and replaced (the old one kept as a version first).

-- name: files.content
SELECT ID, BIN_ON_DB FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = :pid AND COALESCE(ISFOLDER, 0) <> 1

-- name: files.version_content
SELECT ID, FDATA AS BIN_ON_DB FROM {archive}.VYPROJ_DOCS_FILES_VERSION WHERE ID = :pid

-- The old content goes first, so that the description's stamp does not rewrite it (SQLite rewrites the
-- whole row); the new content follows through archive.set_file_content.
-- name: files.replace_description
UPDATE {archive}.VYPROJ_DOCS_FOLDERS
   SET NAME = :name, FILE_EXT = :ext, FILE_MIME = :mime, BIN_ON_DB = NULL,
       FILE_OR_LOB = CASE WHEN COALESCE(FILE_OR_LOB, 0) = 0 THEN 1 ELSE FILE_OR_LOB END
 WHERE ID = :file AND COALESCE(ISFOLDER, 0) <> 1

-- Search screens.  An empty criterion is a NULL parameter and asks for nothing.

-- name: search.template_fields
SELECT NAME, NAME_AR FROM {archive}.T_METADATA_FLDS WHERE METAID = :template ORDER BY ID

-- The general search: texts whose search form (kel_search_text) holds the
-- typed text's (the parameter needle); glob is that text as a GLOB pattern
-- over the trigram index.
-- name: search.full
SELECT X.ID, X.MTNAME, X.MTEXT, X.MASTERID, X.DOCID, D.PROJID, T.mParents AS MPARENTS, D.ZTMPLTID AS DOCTMPLID
  FROM (SELECT S.ID, S.MTNAME, S.MTEXT, S.MASTERID, COALESCE(S.MASTERID, S.ID) AS DOCID
          FROM {archive}.FULLSEARCH_MASTER S
         WHERE S.ID IN (SELECT rowid FROM {archive}.FULLSEARCH_INDEX WHERE NTEXT GLOB :glob AND length(:needle) >= 3
                        UNION ALL -- the index finds pieces of three characters; a shorter text is looked for in every row
                        SELECT rowid FROM {archive}.FULLSEARCH_INDEX WHERE (NTEXT || '') GLOB :glob AND length(:needle) < 3)) X
  LEFT JOIN {archive}.VYPROJ_DOCS D ON D.ID = X.DOCID
  LEFT JOIN {archive}.V_PROJECT_TREE T ON T.ID = D.PROJID
 ORDER BY X.DOCID, X.ID

-- name: search.document_text_source
SELECT NAME, NOTES, ZTMPLTID, PROJID FROM {archive}.VYPROJ_DOCS WHERE ID = :document

-- name: search.delete_document_text
DELETE FROM {archive}.FULLSEARCH_MASTER WHERE ID = :document AND MASTERID IS NULL

-- name: search.insert_document_text
INSERT INTO {archive}.FULLSEARCH_MASTER (ID, MTNAME, MTEXT, MASTERID) VALUES (:document, :name, :text, NULL)

-- name: export.document_files
SELECT ID FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = :document AND COALESCE(ISFOLDER, 0) <> 1 ORDER BY ID

-- The template designer's screen: main templates newest first, with the
-- project each is attached to (none for a retired one).
-- name: designer.templates
SELECT M.ID, M.TABLE_NAME_AR, M.TABLE_NAME, M.PROJID, P.NAME AS PROJNAME, M.VYCRT_DAT
  FROM {archive}.T_METADATA M
  LEFT JOIN {archive}.VYPROJECTS P ON P.ID = M.PROJID
 WHERE M.PARENTID IS NULL
 ORDER BY M.ID DESC

-- name: designer.template_fields
SELECT ID, NAME, NAME_AR FROM {archive}.T_METADATA_FLDS WHERE METAID = :template ORDER BY ID

-- name: designer.retire
UPDATE {archive}.T_METADATA SET PROJID = NULL WHERE ID = :template

-- name: designer.projects
SELECT ID, NAME FROM {archive}.VYPROJECTS ORDER BY NAME, ID

-- A project's documents that follow its template are tied to it by key.
-- name: designer.pin_documents
UPDATE {archive}.VYPROJ_DOCS SET ZTMPLTID = :template WHERE ZTMPLTID IS NULL AND PROJID = :project

-- The tables a template may keep when it is changed: its data table and the
-- detail tables of every template over that data table (a grid taken out and
-- put back finds its rows again).
-- name: designer.lineage_tables
SELECT TABLE_NAME FROM {archive}.T_METADATA WHERE ID = :template
UNION
SELECT D.TABLE_NAME
  FROM {archive}.T_METADATA M
  JOIN {archive}.T_METADATA D ON D.PARENTID = M.ID
 WHERE M.TABLE_NAME = (SELECT TABLE_NAME FROM {archive}.T_METADATA WHERE ID = :template)

-- Rewriting every document's text row: the old rows go at once, the documents are read a page at a time.
-- name: search.document_count
SELECT count(*) FROM {archive}.VYPROJ_DOCS

-- name: search.delete_document_texts
DELETE FROM {archive}.FULLSEARCH_MASTER WHERE MASTERID IS NULL

-- name: search.document_text_sources
SELECT ID, NAME, NOTES, ZTMPLTID, PROJID FROM {archive}.VYPROJ_DOCS
 WHERE ID > :after ORDER BY ID LIMIT CAST(:rowlimit AS BIGINT)

-- name: ocr.claim
UPDATE {archive}.OCR_QUEUE SET STATE = 1, ATTEMPTS = ATTEMPTS + 1, WORKER = :worker, STARTED_AT = {now}
 WHERE ID = (SELECT ID FROM {archive}.OCR_QUEUE WHERE STATE = 0 ORDER BY ID LIMIT 1) AND STATE = 0
RETURNING ID, FILEID, PAGE_NO, ATTEMPTS

-- name: ocr.finish_page
UPDATE {archive}.OCR_QUEUE SET STATE = 2, FINISHED_AT = {now}, ERROR_TEXT = NULL
 WHERE ID = :job AND STATE = 1 AND WORKER = :worker

-- name: ocr.fail_page
UPDATE {archive}.OCR_QUEUE SET STATE = CASE WHEN ATTEMPTS >= 2 THEN 3 ELSE 0 END, FINISHED_AT = {now},
       ERROR_TEXT = :reason
 WHERE ID = :job AND STATE = 1 AND WORKER = :worker

-- name: ocr.queue_page
INSERT INTO {archive}.OCR_QUEUE (FILEID, PAGE_NO, QUEUED_AT)
SELECT CAST(:file AS BIGINT), CAST(:page AS INTEGER), {now}
 WHERE NOT EXISTS (SELECT 1 FROM {archive}.OCR_QUEUE WHERE FILEID = :file AND PAGE_NO = :page)

-- name: ocr.file_source
SELECT NAME, FILE_MIME, FILE_EXT, BIN_ON_DB FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = :file

-- name: ocr.delete_page_text
DELETE FROM {archive}.FULLSEARCH_MASTER WHERE FILEID = :file AND PAGE_NO = :page

-- name: ocr.insert_page_text
INSERT INTO {archive}.FULLSEARCH_MASTER (ID, MTNAME, MTEXT, MASTERID, FILEID, PAGE_NO, WORDS)
SELECT CAST(:id AS BIGINT), substr(F.NAME, 1, 480) || ' - صفحة ' || CAST(:page AS INTEGER), CAST(:text AS TEXT), F.DOCID, F.ID,
       CAST(:page AS INTEGER), CAST(:words AS TEXT)
  FROM {archive}.VYPROJ_DOCS_FOLDERS F WHERE F.ID = :file

-- name: ocr.page_text
SELECT MTEXT FROM {archive}.FULLSEARCH_MASTER WHERE FILEID = :file AND PAGE_NO = :page

-- name: ocr.page_state
SELECT STATE, ERROR_TEXT FROM {archive}.OCR_QUEUE WHERE FILEID = :file AND PAGE_NO = :page

-- name: ocr.remaining
SELECT count(*) FROM {archive}.OCR_QUEUE WHERE STATE IN (0, 1)

-- name: ocr.delete_file_pages
DELETE FROM {archive}.FULLSEARCH_MASTER WHERE FILEID = :file AND PAGE_NO IS NOT NULL

-- name: ocr.delete_file_jobs
DELETE FROM {archive}.OCR_QUEUE WHERE FILEID = :file

-- name: ocr.queue_picture
INSERT INTO {archive}.OCR_QUEUE (FILEID, PAGE_NO, QUEUED_AT)
SELECT ID, 1, {now} FROM {archive}.VYPROJ_DOCS_FOLDERS
 WHERE ID = :file AND COALESCE(ISFOLDER, 0) <> 1 AND FILE_MIME LIKE 'image/%'

-- name: ocr.queue_all_again
UPDATE {archive}.OCR_QUEUE SET STATE = 0, ATTEMPTS = 0, ERROR_TEXT = NULL, QUEUED_AT = {now} WHERE STATE <> 1

-- name: ocr.queue_unqueued_pictures
INSERT INTO {archive}.OCR_QUEUE (FILEID, PAGE_NO, QUEUED_AT)
SELECT F.ID, 1, {now} FROM {archive}.VYPROJ_DOCS_FOLDERS F
 WHERE COALESCE(F.ISFOLDER, 0) <> 1 AND F.FILE_MIME LIKE 'image/%'
   AND NOT EXISTS (SELECT 1 FROM {archive}.OCR_QUEUE Q WHERE Q.FILEID = F.ID)

-- name: search.file_name_rows
SELECT ID, MTNAME, MTEXT, MASTERID FROM {archive}.FULLSEARCH_MASTER WHERE FILEID = :file AND PAGE_NO IS NULL

-- name: ocr.words.file_pages
SELECT PAGE_NO, WORDS FROM {archive}.FULLSEARCH_MASTER
 WHERE FILEID = :file AND PAGE_NO IS NOT NULL AND WORDS IS NOT NULL
