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

-- File search.  The name index
-- (namepiece: a LIKE pattern without escapes, so a wider one) narrows the rows first.
-- M holds the matching rows' keys only; C counts them by project; R gives each
-- project its path and how many matches come before that path, so only the projects that reach
-- into the asked page are sorted in full, and the page's rows alone are read whole.
-- name: search.files
WITH M AS (
SELECT F.ID, F.PROJID, F.DOCID, F.NAME
  FROM {archive}.VYPROJ_DOCS_FOLDERS F
 WHERE F.ID IN (SELECT rowid FROM {archive}.VYPROJ_DOCS_FOLDERS_NAMES WHERE NAME LIKE :namepiece
                UNION ALL -- no name asked: every row
                SELECT ID FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE :namepiece IS NULL)
   AND (CAST(:project AS BIGINT) IS NULL OR F.PROJID = CAST(:project AS BIGINT))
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
C AS (SELECT M.PROJID, count(*) AS N FROM M GROUP BY M.PROJID),
R AS (SELECT C.PROJID, T.mParents,
             sum(C.N) OVER (ORDER BY T.mParents) - sum(C.N) OVER (PARTITION BY T.mParents) AS BEFORE
        FROM C LEFT JOIN {archive}.V_PROJECT_TREE T ON T.ID = C.PROJID),
K AS (SELECT M.ID, R.mParents
        FROM R JOIN M ON M.PROJID IS R.PROJID
        LEFT JOIN {archive}.VYPROJ_DOCS D ON D.ID = M.DOCID
       WHERE R.BEFORE < CAST(:rowlimit AS BIGINT) + CAST(:rowoffset AS BIGINT)
       ORDER BY R.mParents, D.NAME, M.NAME, M.ID
       LIMIT CAST(:rowlimit AS BIGINT) OFFSET CAST(:rowoffset AS BIGINT))
SELECT F.ID, F.PROJID, F.DOCID, F.ISFOLDER, F.NAME, F.PATH, F.PRNT, F.NOTES, F.VYCRT_USER, F.VYCRT_DAT,
       F.VYUPDT_USER, F.VYUPDT_DAT, F.FILE_ON_SERVER, F.FILE_OR_LOB, F.FILE_MIME, F.FILE_EXT,
       D.NAME AS DOC_NAME, D.NOTES AS DOC_NOTES, D.ISDELETED AS DOC_ISDELETED, D.ISACTIVE AS DOC_ISACTIVE,
       D.VIEWCO AS DOC_VIEWCO, K.mParents AS MPARENTS, (SELECT count(*) FROM M) AS ROW_TOTAL
  FROM K JOIN {archive}.VYPROJ_DOCS_FOLDERS F ON F.ID = K.ID
  LEFT JOIN {archive}.VYPROJ_DOCS D ON F.DOCID = D.ID
 ORDER BY K.mParents, D.NAME, F.NAME, F.ID

-- A table whose rows are those of other tables: a virtual table over its shadow tables.
-- name: backup.rows_held_elsewhere
SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :table AND sql LIKE 'CREATE VIRTUAL TABLE%'
