-- Each file row's place in the file search's order within its project: the
-- project, its document's name and its own name, so that a project's files
-- are walked in that order through one index and a search stops after its
-- page.  Files of no project (none, or one that is not there) are kept under
-- project 0, which names none; missing names as '';
-- names count by their first 250 characters (an index entry has a size
-- limit), both backends alike.  A project's path is not kept: renaming or
-- moving a project costs nothing here, the search ranks the projects by path
-- when it runs.
CREATE TABLE {archive}.VYPROJ_DOCS_FOLDERS_ORDER (
  ID BIGINT PRIMARY KEY, PROJID BIGINT NOT NULL, DOC_NAME VARCHAR(1000) NOT NULL, NAME VARCHAR(1000) NOT NULL);
INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS_ORDER (ID, PROJID, DOC_NAME, NAME)
  SELECT F.ID, COALESCE(P.ID, 0), COALESCE(substr(D.NAME, 1, 250), ''), COALESCE(substr(F.NAME, 1, 250), '')
    FROM {archive}.VYPROJ_DOCS_FOLDERS F LEFT JOIN {archive}.VYPROJ_DOCS D ON D.ID = F.DOCID
    LEFT JOIN {archive}.VYPROJECTS P ON P.ID = F.PROJID;
CREATE INDEX VYPROJ_DOCS_FOLDERS_ORDER_WALK ON {archive}.VYPROJ_DOCS_FOLDERS_ORDER (PROJID, DOC_NAME, NAME, ID);

CREATE FUNCTION {archive}.kel_file_search_order() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'INSERT' THEN
    DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS_ORDER WHERE ID = OLD.ID;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS_ORDER (ID, PROJID, DOC_NAME, NAME)
      VALUES (NEW.ID, COALESCE((SELECT P.ID FROM {archive}.VYPROJECTS P WHERE P.ID = NEW.PROJID), 0),
              COALESCE((SELECT substr(D.NAME, 1, 250) FROM {archive}.VYPROJ_DOCS D WHERE D.ID = NEW.DOCID), ''),
              COALESCE(substr(NEW.NAME, 1, 250), ''));
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER VYPROJ_DOCS_FOLDERS_ORDER AFTER INSERT OR DELETE OR UPDATE OF ID, PROJID, DOCID, NAME
  ON {archive}.VYPROJ_DOCS_FOLDERS FOR EACH ROW EXECUTE FUNCTION {archive}.kel_file_search_order();

-- A document's name orders its files: a rename rewrites only its own files'
-- rows; files whose document key leaves or arrives follow it.
CREATE FUNCTION {archive}.kel_file_search_order_of_document() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'INSERT' AND (TG_OP = 'DELETE' OR OLD.ID <> NEW.ID) THEN
    UPDATE {archive}.VYPROJ_DOCS_FOLDERS_ORDER SET DOC_NAME = ''
     WHERE ID IN (SELECT F.ID FROM {archive}.VYPROJ_DOCS_FOLDERS F WHERE F.DOCID = OLD.ID);
  END IF;
  IF TG_OP <> 'DELETE' THEN
    UPDATE {archive}.VYPROJ_DOCS_FOLDERS_ORDER SET DOC_NAME = COALESCE(substr(NEW.NAME, 1, 250), '')
     WHERE ID IN (SELECT F.ID FROM {archive}.VYPROJ_DOCS_FOLDERS F WHERE F.DOCID = NEW.ID);
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER VYPROJ_DOCS_ORDER AFTER INSERT OR DELETE OR UPDATE OF ID, NAME
  ON {archive}.VYPROJ_DOCS FOR EACH ROW EXECUTE FUNCTION {archive}.kel_file_search_order_of_document();

-- A project that goes leaves its files to project 0; one that comes (or takes
-- another key) takes the files of project 0 that name it.
CREATE FUNCTION {archive}.kel_file_search_order_of_project() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND OLD.ID = NEW.ID THEN
    RETURN NULL;
  END IF;
  IF TG_OP <> 'INSERT' THEN
    UPDATE {archive}.VYPROJ_DOCS_FOLDERS_ORDER SET PROJID = 0 WHERE PROJID = OLD.ID;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    UPDATE {archive}.VYPROJ_DOCS_FOLDERS_ORDER O SET PROJID = NEW.ID
     WHERE O.PROJID = 0
       AND EXISTS (SELECT 1 FROM {archive}.VYPROJ_DOCS_FOLDERS F WHERE F.ID = O.ID AND F.PROJID = NEW.ID);
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER VYPROJECTS_ORDER AFTER INSERT OR DELETE OR UPDATE OF ID
  ON {archive}.VYPROJECTS FOR EACH ROW EXECUTE FUNCTION {archive}.kel_file_search_order_of_project();
