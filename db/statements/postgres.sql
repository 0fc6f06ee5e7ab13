-- PostgreSQL sequences live in the schemas they serve.

-- name: session.next_id
SELECT nextval('{archive}.seq') AS SVal

-- name: session.next_manager_id
SELECT nextval('{manager}.seq') AS SVal

-- name: session.next_value
SELECT nextval(:name) AS SVal

-- name: archive.project_parents
SELECT {archive}.getAllProjectParents(:project) AS mParents

-- name: archive.copy_file_to_versions
SELECT {archive}.copyDocFileToVersions(:pid, :puser) AS ID

-- name: archive.object_exists
SELECT (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE n.nspname IN (lower('{archive}'), lower('{manager}')) AND c.relname = lower(:name))
     + (SELECT count(*) FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
         WHERE n.nspname IN (lower('{archive}'), lower('{manager}')) AND t.typname = lower(:name))

-- name: archive.reserve_keys
SELECT nextval('{archive}.seq') AS ID FROM generate_series(1, CAST(:count AS INTEGER))

-- name: archive.table_columns
SELECT column_name FROM information_schema.columns WHERE table_schema = '{archive}' AND table_name = lower(:table)

-- name: archive.column_types
SELECT column_name, CASE WHEN character_maximum_length IS NULL THEN data_type
       ELSE 'VARCHAR(' || character_maximum_length || ')' END AS type
  FROM information_schema.columns
 WHERE table_schema IN (lower('{archive}'), lower('{manager}')) AND table_name = lower(:table)

-- name: backup.tables
SELECT table_schema, table_name FROM information_schema.tables
 WHERE table_schema IN (lower('{manager}'), lower('{archive}')) AND table_type = 'BASE TABLE'
 ORDER BY table_schema, table_name

-- The general search over the trigram index of NTEXT; the parameter like is
-- the typed text's search form as an escaped LIKE pattern.
-- name: search.full
SELECT X.ID, X.MTNAME, X.MTEXT, X.MASTERID, X.DOCID, D.PROJID, T.mParents AS MPARENTS, D.ZTMPLTID AS DOCTMPLID
  FROM (SELECT S.ID, S.MTNAME, S.MTEXT, S.MASTERID, COALESCE(S.MASTERID, S.ID) AS DOCID
          FROM {archive}.FULLSEARCH_MASTER S
         WHERE S.NTEXT LIKE :like ESCAPE '\') X
  LEFT JOIN {archive}.VYPROJ_DOCS D ON D.ID = X.DOCID
  LEFT JOIN {archive}.V_PROJECT_TREE T ON T.ID = D.PROJID
 ORDER BY X.DOCID, X.ID

-- name: ocr.claim
UPDATE {archive}.OCR_QUEUE SET STATE = 1, ATTEMPTS = ATTEMPTS + 1, WORKER = :worker, STARTED_AT = {now}
 WHERE ID = (SELECT ID FROM {archive}.OCR_QUEUE WHERE STATE = 0 ORDER BY ID LIMIT 1 FOR UPDATE SKIP LOCKED)
   AND STATE = 0
RETURNING ID, FILEID, PAGE_NO, ATTEMPTS

-- name: ocr.release_stale
UPDATE {archive}.OCR_QUEUE SET STATE = CASE WHEN ATTEMPTS >= 2 THEN 3 ELSE 0 END,
       ERROR_TEXT = COALESCE(ERROR_TEXT, CAST(:reason AS TEXT))
 WHERE STATE = 1 AND STARTED_AT < {now} - interval '1 hour'

-- File search.  M holds the matching rows' keys only; C counts them by project; R gives each
-- project its path and how many matches come before that path, so only the projects that reach
-- into the asked page are sorted in full, and the page's rows alone are read whole.
-- name: search.files
WITH M AS (
SELECT F.ID, F.PROJID, F.DOCID, F.NAME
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
C AS (SELECT M.PROJID, count(*) AS N FROM M GROUP BY M.PROJID),
R AS (SELECT C.PROJID, T.mParents,
             sum(C.N) OVER (ORDER BY T.mParents) - sum(C.N) OVER (PARTITION BY T.mParents) AS BEFORE
        FROM C LEFT JOIN {archive}.V_PROJECT_TREE T ON T.ID = C.PROJID),
K AS (SELECT M.ID, R.mParents
        FROM R JOIN M ON M.PROJID IS NOT DISTINCT FROM R.PROJID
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

-- A table whose rows are those of another server (a foreign table); the counts leave them out.
-- name: backup.rows_held_elsewhere
SELECT 1 FROM information_schema.tables
 WHERE table_schema || '.' || table_name = :table AND table_type = 'FOREIGN'
