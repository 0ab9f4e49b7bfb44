-- The version of this game database file; the login compares it with the
-- server's "f_db_version" and downloads a new file when they differ.
CREATE TABLE t_system (
    f_db_version INTEGER NOT NULL DEFAULT 0
);
INSERT INTO t_system (f_db_version) VALUES (1);
