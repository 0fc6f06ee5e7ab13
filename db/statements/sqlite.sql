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

-- name: backup.tables
SELECT '' AS table_schema, name AS table_name FROM sqlite_master
 WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\' ORDER BY name

-- name: ocr.release_stale
UPDATE {archive}.OCR_QUEUE SET STATE = CASE WHEN ATTEMPTS >= 2 THEN 3 ELSE 0 END,
       ERROR_TEXT = COALESCE(ERROR_TEXT, :reason)
 WHERE STATE = 1 AND STARTED_AT < datetime({now}, '-1 hour')
