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

-- File search, a page of rows after the given sort key (project path, document name, name, key;
-- the first page starts after ('', '', '', -1)).  S says whether a file row is asked for (a name
-- through its piece index); N counts the matches up to one past the cap.  G: the projects (and
-- project 0, the files of none) with their paths and where each starts.  Up to the cap the matches
-- are sorted (FEW); past it W walks the projects in path order, each project's files through the
-- order index up to a page, and stops after the page: the sort is incremental, by path first, so
-- only the projects before the page's end are read.  SQLite's text differs: it has no LATERAL, and
-- a name is found there through a table of its own.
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
N AS (SELECT count(*) AS ROW_TOTAL FROM (SELECT 1 FROM S LIMIT CAST(:rowcap AS BIGINT) + 1) X),
G AS MATERIALIZED (
SELECT PROJID, PATH,
       CASE WHEN PATH = CAST(:afterpath AS TEXT) THEN CAST(:afterdoc AS VARCHAR(1000)) ELSE '' END AS FROM_DOC,
       CASE WHEN PATH = CAST(:afterpath AS TEXT) THEN CAST(:aftername AS VARCHAR(1000)) ELSE '' END AS FROM_NAME,
       CASE WHEN PATH = CAST(:afterpath AS TEXT) THEN CAST(:afterid AS BIGINT) ELSE -1 END AS FROM_ID
  FROM (SELECT T.ID AS PROJID, CAST(T.mParents AS TEXT) AS PATH FROM {archive}.V_PROJECT_TREE T
        UNION ALL SELECT 0, '') A
 WHERE (CAST(:project AS BIGINT) IS NULL OR PROJID = CAST(:project AS BIGINT))
   AND PATH >= CAST(:afterpath AS TEXT)),
FEW AS (
SELECT G.PATH, O.DOC_NAME, O.NAME, O.ID
  FROM S JOIN {archive}.VYPROJ_DOCS_FOLDERS_ORDER O ON O.ID = S.ID
  JOIN G ON G.PROJID = O.PROJID
 WHERE (SELECT ROW_TOTAL FROM N) <= CAST(:rowcap AS BIGINT)
   AND (G.PATH, O.DOC_NAME, O.NAME, O.ID) > (CAST(:afterpath AS TEXT), CAST(:afterdoc AS VARCHAR(1000)),
                                             CAST(:aftername AS VARCHAR(1000)), CAST(:afterid AS BIGINT))
 ORDER BY 1, 2, 3, 4
 LIMIT CAST(:rowlimit AS BIGINT)),
W AS (
SELECT G.PATH, X.DOC_NAME, X.NAME, X.ID
  FROM (SELECT * FROM G ORDER BY PATH) G
 CROSS JOIN LATERAL (
       SELECT O.DOC_NAME, O.NAME, O.ID
         FROM {archive}.VYPROJ_DOCS_FOLDERS_ORDER O JOIN S ON S.ID = O.ID
        WHERE O.PROJID = G.PROJID AND (O.DOC_NAME, O.NAME, O.ID) > (G.FROM_DOC, G.FROM_NAME, G.FROM_ID)
        ORDER BY O.DOC_NAME, O.NAME, O.ID
        LIMIT CAST(:rowlimit AS BIGINT)) X
 WHERE (SELECT ROW_TOTAL FROM N) > CAST(:rowcap AS BIGINT)
 ORDER BY 1, 2, 3, 4
 LIMIT CAST(:rowlimit AS BIGINT)),
K AS (SELECT * FROM FEW UNION ALL SELECT * FROM W)
SELECT F.ID, F.PROJID, F.DOCID, F.ISFOLDER, F.NAME, F.PATH, F.PRNT, F.NOTES, F.VYCRT_USER, F.VYCRT_DAT,
       F.VYUPDT_USER, F.VYUPDT_DAT, F.FILE_ON_SERVER, F.FILE_OR_LOB, F.FILE_MIME, F.FILE_EXT,
       D.NAME AS DOC_NAME, D.NOTES AS DOC_NOTES, D.ISDELETED AS DOC_ISDELETED, D.ISACTIVE AS DOC_ISACTIVE,
       D.VIEWCO AS DOC_VIEWCO, K.PATH AS MPARENTS, K.DOC_NAME AS ORDER_DOC_NAME, K.NAME AS ORDER_NAME,
       (SELECT ROW_TOTAL FROM N) AS ROW_TOTAL
  FROM K JOIN {archive}.VYPROJ_DOCS_FOLDERS F ON F.ID = K.ID
  LEFT JOIN {archive}.VYPROJ_DOCS D ON F.DOCID = D.ID
 ORDER BY K.PATH, K.DOC_NAME, K.NAME, K.ID

-- A table whose rows are those of another server (a foreign table); the counts leave them out.
-- name: backup.rows_held_elsewhere
SELECT 1 FROM information_schema.tables
 WHERE table_schema || '.' || table_name = :table AND table_type = 'FOREIGN'
