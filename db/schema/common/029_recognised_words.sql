-- The words recognised on a page, each with its box on the page, as compact
-- JSON in the page's own text row: written, replaced and removed with the
-- page's text (an exported PDF carries them as its invisible text layer).
ALTER TABLE {archive}.FULLSEARCH_MASTER ADD COLUMN WORDS TEXT;
