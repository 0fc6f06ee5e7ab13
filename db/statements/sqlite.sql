-- SQLite keeps sequences as counters in KEL_SEQUENCES, advanced inside the
-- caller's transaction.

-- name: session.next_id
UPDATE KEL_SEQUENCES SET VAL = VAL + 1 WHERE NAME = 'SEQ' RETURNING VAL AS SVal

-- name: session.next_manager_id
UPDATE KEL_SEQUENCES SET VAL = VAL + 1 WHERE NAME = 'MANAGER.SEQ' RETURNING VAL AS SVal

-- name: session.next_value
UPDATE KEL_SEQUENCES SET VAL = VAL + 1 WHERE upper(NAME) = upper(:name) RETURNING VAL AS SVal

-- name: archive.copy_file_to_versions
INSERT INTO UTILS_COPYDOCFILETOVERSIONS (PID, PUSER) VALUES (:pid, :puser)

-- name: archive.object_exists
SELECT count(*) FROM sqlite_master WHERE upper(name) = upper(:name)

-- name: archive.reserve_keys
UPDATE KEL_SEQUENCES SET VAL = VAL + :count WHERE NAME = 'SEQ' RETURNING VAL + 1 - :count AS ID

-- name: archive.table_columns
SELECT name FROM pragma_table_info(:table)

-- name: archive.column_types
SELECT name, type FROM pragma_table_info(:table)

-- The tables that hold their own rows: a virtual table (a text index) is read through its shadow
-- tables, which are counted themselves, and counting it would read the whole index.
-- name: backup.tables
SELECT '' AS table_schema, name AS table_name FROM sqlite_master
 WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\' AND sql NOT LIKE 'CREATE VIRTUAL TABLE%'
 ORDER BY name

-- name: ocr.release_stale
UPDATE {archive}.OCR_QUEUE SET STATE = CASE WHEN ATTEMPTS >= 2 THEN 3 ELSE 0 END,
       ERROR_TEXT = COALESCE(ERROR_TEXT, :reason)
 WHERE STATE = 1 AND STARTED_AT < datetime({now}, '-1 hour')

-- File search, a page of rows after the given sort key (project path, document name, name, key;
-- the first page starts after ('', '', '', -1)).  S says whether a file row is asked for; M gives
-- the candidates (through the name index when a name is asked: namepiece is a LIKE pattern without
-- escapes, so a wider one); N counts the matches up to one past the cap.  G: the projects (and
-- project 0, the files of none) by path, with where each starts.  Up to the cap the matches are
-- sorted (FEW); past it W walks the files in order and stops after the page: a queue ordered like
-- the result, where a project's marker (KIND 0, carrying where to start) brings in the project's
-- first match and the next project's marker, and every match the one after it in its project.
-- A LIMIT of 0 keeps the way not taken from running at all.
-- name: search.files
WITH RECURSIVE
S AS NOT MATERIALIZED (
SELECT F.ID
  FROM {archive}.VYPROJ_DOCS_FOLDERS F
 WHERE (CAST(:project AS BIGINT) IS NULL OR F.PROJID = CAST(:project AS BIGINT))
   AND (CAST(:filename AS VARCHAR(1000)) IS NULL OR F.NAME LIKE CAST(:filename AS VARCHAR(1000)) ESCAPE '\')
   AND (CAST(:filepath AS VARCHAR(1000)) IS NULL OR F.PATH LIKE CAST(:filepath AS VARCHAR(1000)) ESCAPE '\')
   AND (CAST(:isfolder AS INTEGER) IS NULL OR F.ISFOLDER = CAST(:isfolder AS INTEGER))
   AND (CAST(:onlob AS INTEGER) IS NULL OR F.FILE_OR_LOB = CAST(:onlob AS INTEGER))
   AND (CAST(:docname AS VARCHAR(1000)) IS NULL AND CAST(:docnotes AS VARCHAR(1000)) IS NULL
        OR EXISTS (SELECT 1 FROM {archive}.VYPROJ_DOCS D
                    WHERE D.ID = F.DOCID
                      AND (CAST(:docname AS VARCHAR(1000)) IS NULL
                           OR D.NAME LIKE CAST(:docname AS VARCHAR(1000)) ESCAPE '\')
                      AND (CAST(:docnotes AS VARCHAR(1000)) IS NULL
                           OR D.NOTES LIKE CAST(:docnotes AS VARCHAR(1000)) ESCAPE '\')))),
M AS NOT MATERIALIZED (
SELECT X.rowid AS ID FROM {archive}.VYPROJ_DOCS_FOLDERS_NAMES X
 WHERE :namepiece IS NOT NULL AND X.NAME LIKE :namepiece
UNION ALL
SELECT F.ID FROM {archive}.VYPROJ_DOCS_FOLDERS F WHERE :namepiece IS NULL),
N AS (SELECT count(*) AS ROW_TOTAL
        FROM (SELECT 1 FROM M JOIN S ON S.ID = M.ID LIMIT CAST(:rowcap AS BIGINT) + 1)),
G AS MATERIALIZED (
SELECT PROJID, PATH, row_number() OVER (ORDER BY PATH, PROJID) AS RANK,
       CASE WHEN PATH = CAST(:afterpath AS TEXT) THEN CAST(:afterdoc AS VARCHAR(1000)) ELSE '' END AS FROM_DOC,
       CASE WHEN PATH = CAST(:afterpath AS TEXT) THEN CAST(:aftername AS VARCHAR(1000)) ELSE '' END AS FROM_NAME,
       CASE WHEN PATH = CAST(:afterpath AS TEXT) THEN CAST(:afterid AS BIGINT) ELSE -1 END AS FROM_ID
  FROM (SELECT T.ID AS PROJID, T.mParents AS PATH FROM {archive}.V_PROJECT_TREE T UNION ALL SELECT 0, '')
 WHERE (CAST(:project AS BIGINT) IS NULL OR PROJID = CAST(:project AS BIGINT))
   AND PATH >= CAST(:afterpath AS TEXT)),
FEW AS (
SELECT COALESCE(T.mParents, '') AS PATH, O.DOC_NAME, O.NAME, O.ID
  FROM M JOIN S ON S.ID = M.ID
  JOIN {archive}.VYPROJ_DOCS_FOLDERS_ORDER O ON O.ID = M.ID
  LEFT JOIN {archive}.V_PROJECT_TREE T ON T.ID = O.PROJID
 WHERE (COALESCE(T.mParents, ''), O.DOC_NAME, O.NAME, O.ID)
       > (CAST(:afterpath AS TEXT), CAST(:afterdoc AS VARCHAR(1000)), CAST(:aftername AS VARCHAR(1000)),
          CAST(:afterid AS BIGINT))
 ORDER BY 1, 2, 3, 4
 LIMIT CASE WHEN (SELECT ROW_TOTAL FROM N) <= CAST(:rowcap AS BIGINT) THEN CAST(:rowlimit AS BIGINT) ELSE 0 END),
W (RANK, PATH, PROJID, KIND, DOC_NAME, NAME, ID) AS (
SELECT RANK, PATH, PROJID, 0, FROM_DOC, FROM_NAME, FROM_ID FROM G WHERE RANK = 1
UNION ALL
SELECT G.RANK, G.PATH, G.PROJID, 0, G.FROM_DOC, G.FROM_NAME, G.FROM_ID
  FROM W JOIN G ON G.RANK = W.RANK + 1
 WHERE W.KIND = 0
UNION ALL
SELECT W.RANK, W.PATH, W.PROJID, 1, O.DOC_NAME, O.NAME, O.ID
  FROM W JOIN {archive}.VYPROJ_DOCS_FOLDERS_ORDER O
    ON O.ID = (SELECT O2.ID FROM {archive}.VYPROJ_DOCS_FOLDERS_ORDER O2 JOIN S ON S.ID = O2.ID
                WHERE O2.PROJID = W.PROJID AND (O2.DOC_NAME, O2.NAME, O2.ID) > (W.DOC_NAME, W.NAME, W.ID)
                ORDER BY O2.DOC_NAME, O2.NAME, O2.ID LIMIT 1)
 ORDER BY 2, 4, 5, 6, 7),
K AS (
SELECT * FROM FEW
UNION ALL
SELECT * FROM (SELECT PATH, DOC_NAME, NAME, ID FROM W WHERE KIND = 1
               LIMIT CASE WHEN (SELECT ROW_TOTAL FROM N) > CAST(:rowcap AS BIGINT) THEN CAST(:rowlimit AS BIGINT)
                          ELSE 0 END))
SELECT F.ID, F.PROJID, F.DOCID, F.ISFOLDER, F.NAME, F.PATH, F.PRNT, F.NOTES, F.VYCRT_USER, F.VYCRT_DAT,
       F.VYUPDT_USER, F.VYUPDT_DAT, F.FILE_ON_SERVER, F.FILE_OR_LOB, F.FILE_MIME, F.FILE_EXT,
       D.NAME AS DOC_NAME, D.NOTES AS DOC_NOTES, D.ISDELETED AS DOC_ISDELETED, D.ISACTIVE AS DOC_ISACTIVE,
       D.VIEWCO AS DOC_VIEWCO, K.PATH AS MPARENTS, K.DOC_NAME AS ORDER_DOC_NAME, K.NAME AS ORDER_NAME,
       (SELECT ROW_TOTAL FROM N) AS ROW_TOTAL
  FROM K JOIN {archive}.VYPROJ_DOCS_FOLDERS F ON F.ID = K.ID
  LEFT JOIN {archive}.VYPROJ_DOCS D ON F.DOCID = D.ID
 ORDER BY K.PATH, K.DOC_NAME, K.NAME, K.ID

-- A table whose rows are those of other tables: a virtual table over its shadow tables.
-- name: backup.rows_held_elsewhere
SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :table AND sql LIKE 'CREATE VIRTUAL TABLE%'
