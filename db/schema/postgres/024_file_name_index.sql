-- File and folder names indexed by three-character pieces (pg_trgm, made
-- ready by step 012), so that a part of a name is found without reading
-- every file row.
CREATE INDEX VYPROJ_DOCS_FOLDERS_NAME_PIECES ON {archive}.VYPROJ_DOCS_FOLDERS USING gin (NAME gin_trgm_ops);
