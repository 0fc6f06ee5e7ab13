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
 WHERE ID = :file AND ISFOLDER = 0

-- name: editor.insert_file_row
INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, FILE_OR_LOB, PRNT, FILE_MIME, FILE_EXT)
VALUES (:id, :project, :document, 0, :name, :path, 1, :folder, :mime, :ext)

-- Search screens.  An empty criterion is a NULL parameter and asks for nothing.

-- name: search.files
SELECT F.ID, F.PROJID, F.DOCID, F.ISFOLDER, F.NAME, F.PATH, F.PRNT, F.NOTES, F.VYCRT_USER, F.VYCRT_DAT,
       F.VYUPDT_USER, F.VYUPDT_DAT, F.FILE_ON_SERVER, F.FILE_OR_LOB, F.FILE_MIME, F.FILE_EXT,
       D.NAME AS DOC_NAME, D.NOTES AS DOC_NOTES, D.ISDELETED AS DOC_ISDELETED, D.ISACTIVE AS DOC_ISACTIVE,
       D.VIEWCO AS DOC_VIEWCO, T.mParents AS MPARENTS, count(*) OVER () AS ROW_TOTAL
  FROM {archive}.VYPROJ_DOCS_FOLDERS F
  LEFT JOIN {archive}.VYPROJ_DOCS D ON F.DOCID = D.ID
  LEFT JOIN {archive}.V_PROJECT_TREE T ON T.ID = F.PROJID
 WHERE (CAST(:project AS BIGINT) IS NULL OR F.PROJID = CAST(:project AS BIGINT))
   AND (CAST(:docname AS VARCHAR(1000)) IS NULL OR D.NAME LIKE CAST(:docname AS VARCHAR(1000)) ESCAPE '\')
   AND (CAST(:docnotes AS VARCHAR(1000)) IS NULL OR D.NOTES LIKE CAST(:docnotes AS VARCHAR(1000)) ESCAPE '\')
   AND (CAST(:filename AS VARCHAR(1000)) IS NULL OR F.NAME LIKE CAST(:filename AS VARCHAR(1000)) ESCAPE '\')
   AND (CAST(:filepath AS VARCHAR(1000)) IS NULL OR F.PATH LIKE CAST(:filepath AS VARCHAR(1000)) ESCAPE '\')
   AND (CAST(:isfolder AS INTEGER) IS NULL OR F.ISFOLDER = CAST(:isfolder AS INTEGER))
   AND (CAST(:onlob AS INTEGER) IS NULL OR F.FILE_OR_LOB = CAST(:onlob AS INTEGER))
 ORDER BY T.mParents, D.NAME, F.NAME, F.ID
 LIMIT CAST(:rowlimit AS BIGINT) OFFSET CAST(:rowoffset AS BIGINT)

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

-- name: search.all_documents
SELECT ID FROM {archive}.VYPROJ_DOCS ORDER BY ID
