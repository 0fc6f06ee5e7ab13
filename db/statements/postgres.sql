-- PostgreSQL sequences live in the schemas they serve.

-- name: session.next_id
SELECT nextval('{archive}.seq') AS SVal

-- name: session.next_manager_id
SELECT nextval('{manager}.seq') AS SVal

-- name: session.next_value
SELECT nextval(:name) AS SVal
