-- A mark lies on one page of a file of several pages (multi-page TIFF, PDF);
-- marks stored before pages were told apart lie on the first.
ALTER TABLE {archive}.VYPROJ_DOCS_FILES_ANNOTATION ADD COLUMN PAGE_NO INTEGER NOT NULL DEFAULT 1;
