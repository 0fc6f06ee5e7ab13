-- SQLite keeps sequences as counters in KEL_SEQUENCES, advanced inside the
-- caller's transaction.

-- name: session.next_id
UPDATE KEL_SEQUENCES SET VAL = VAL + 1 WHERE NAME = 'SEQ' RETURNING VAL AS SVal

-- name: session.next_manager_id
UPDATE KEL_SEQUENCES SET VAL = VAL + 1 WHERE NAME = 'MANAGER.SEQ' RETURNING VAL AS SVal

-- name: session.next_value
UPDATE KEL_SEQUENCES SET VAL = VAL + 1 WHERE upper(NAME) = upper(:name) RETURNING VAL AS SVal
