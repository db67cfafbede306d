-- The empty design database: the table Items with its fixed rows. Built into Default.tdb by the
-- sqlite3 tool when the installation is made.
BEGIN;
CREATE TABLE Items (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "ParentID" INTEGER NOT NULL DEFAULT 0,
  "Name" TEXT COLLATE NOCASE,
  "Attributes" INTEGER NOT NULL DEFAULT 0,
  "Size" INTEGER NOT NULL DEFAULT 0,
  "Created" TIMESTAMP,
  "Modified" TIMESTAMP,
  "Accessed" TIMESTAMP,
  "Description" TEXT,
  "Comments" TEXT,
  "EditorName" TEXT,
  "TextField1" TEXT,
  "TextField2" TEXT,
  "TextField3" TEXT,
  "TextField4" TEXT,
  "TextField5" TEXT,
  "TextField6" TEXT,
  "TextField7" TEXT,
  "TextField8" TEXT,
  "TextField9" TEXT,
  "TextField10" TEXT,
  "NumberField1" DOUBLE,
  "NumberField2" DOUBLE,
  "NumberField3" DOUBLE,
  "NumberField4" DOUBLE,
  "NumberField5" DOUBLE,
  "NumberField6" DOUBLE,
  "NumberField7" DOUBLE,
  "NumberField8" DOUBLE,
  "NumberField9" DOUBLE,
  "NumberField10" DOUBLE,
  "Data" BLOB
);
CREATE INDEX "ItemsParentName" ON Items ("ParentID", "Name");
-- Path lookups ask for rows by name alone.
CREATE INDEX "ItemsName" ON Items ("Name");
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (1, 0, '', 16, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'Folder');
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (2, 0, 'Workgroups', 4, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'Workgroup');
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (3, 1, 'Recycle Bin', 20, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'RecycleBin');
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (4, 1, 'Design Team', 4, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'Workgroup');
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (5, 4, 'Members', 4, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'Members');
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (6, 4, 'Permissions', 4, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'Permissions');
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (7, 4, 'Sessions', 4, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'Sessions');
INSERT INTO Items ("ID", "ParentID", "Name", "Attributes", "Size", "Created", "Modified", "Accessed", "EditorName") VALUES (8, 5, 'Admin', 4, 0, '2000-01-01 00:00:00', '2000-01-01 00:00:00', '2000-01-01 00:00:00', 'Member');
COMMIT;
