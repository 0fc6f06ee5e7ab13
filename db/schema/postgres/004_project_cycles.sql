-- Projects caught in a parent cycle (a project among its own ancestors) stand
-- at the top of the tree, as the workspace's tree shows them, and the
-- projects below them follow; so every project is listed exactly once.
CREATE OR REPLACE VIEW {archive}.V_PROJECT_TREE AS
WITH RECURSIVE
  ROOTED (ID, lvl, mParents) AS (
    SELECT P.ID, 1, CAST(COALESCE(P.NAME, '') AS TEXT)
      FROM {archive}.VYPROJECTS P
     WHERE P.PRNT IS NULL OR NOT EXISTS (SELECT 1 FROM {archive}.VYPROJECTS Q WHERE Q.ID = P.PRNT)
    UNION ALL
    SELECT C.ID, ROOTED.lvl + 1, ROOTED.mParents || ' / ' || COALESCE(C.NAME, '')
      FROM {archive}.VYPROJECTS C JOIN ROOTED ON C.PRNT = ROOTED.ID),
  -- A project no root reaches climbs into a cycle; it meets itself again
  -- within as many steps as there are such projects, or it only hangs below one.
  LOOSE (START, ID, steps) AS (
    SELECT P.ID, P.PRNT, 1 FROM {archive}.VYPROJECTS P WHERE P.ID NOT IN (SELECT ID FROM ROOTED)
    UNION ALL
    SELECT LOOSE.START, Q.PRNT, LOOSE.steps + 1
      FROM LOOSE JOIN {archive}.VYPROJECTS Q ON Q.ID = LOOSE.ID
     WHERE LOOSE.ID <> LOOSE.START
       AND LOOSE.steps < (SELECT count(*) FROM {archive}.VYPROJECTS P WHERE P.ID NOT IN (SELECT ID FROM ROOTED))),
  CYCLIC (ID) AS (SELECT START FROM LOOSE WHERE ID = START),
  BELOW (ID, lvl, mParents) AS (
    SELECT P.ID, 1, CAST(COALESCE(P.NAME, '') AS TEXT) FROM {archive}.VYPROJECTS P WHERE P.ID IN (SELECT ID FROM CYCLIC)
    UNION ALL
    SELECT C.ID, BELOW.lvl + 1, BELOW.mParents || ' / ' || COALESCE(C.NAME, '')
      FROM {archive}.VYPROJECTS C JOIN BELOW ON C.PRNT = BELOW.ID
     WHERE C.ID NOT IN (SELECT ID FROM CYCLIC))
SELECT ID, lvl, mParents FROM ROOTED
UNION ALL
SELECT ID, lvl, mParents FROM BELOW;

-- The project with its ancestors' names, root first, as V_PROJECT_TREE
-- writes it: the climb ends at the top, at a missing parent, or at the first
-- project of a cycle it enters.
CREATE OR REPLACE FUNCTION {archive}.getAllProjectParents(p BIGINT) RETURNS TEXT LANGUAGE plpgsql STABLE AS $$
DECLARE
  ids BIGINT[] := '{}';
  names TEXT[] := '{}';
  current_id BIGINT := p;
  current_name TEXT;
  parent_id BIGINT;
  seen_at INTEGER;
BEGIN
  LOOP
    SELECT NAME, PRNT INTO current_name, parent_id FROM {archive}.VYPROJECTS WHERE ID = current_id;
    EXIT WHEN NOT FOUND;
    ids := ids || current_id;
    names := names || COALESCE(current_name, '');
    EXIT WHEN parent_id IS NULL;
    seen_at := array_position(ids, parent_id);
    IF seen_at IS NOT NULL THEN
      names := names[1:seen_at];
      EXIT;
    END IF;
    current_id := parent_id;
  END LOOP;
  IF cardinality(names) = 0 THEN
    RETURN NULL;
  END IF;
  RETURN array_to_string(ARRAY(SELECT names[i] FROM generate_subscripts(names, 1) AS i ORDER BY i DESC), ' / ');
END
$$;
