-- The device's own store. The account row is written at the first game-server
-- login, so the package ships t_user empty.
CREATE TABLE t_user (
    f_email TEXT NOT NULL DEFAULT '',
    f_password TEXT NOT NULL DEFAULT '',
    f_hock_uid TEXT NOT NULL DEFAULT '',
    f_hock_nick TEXT NOT NULL DEFAULT '',
    f_hock_session TEXT NOT NULL DEFAULT '',
    f_last_sip TEXT NOT NULL DEFAULT '',
    f_music INTEGER NOT NULL DEFAULT 0,
    f_sound INTEGER NOT NULL DEFAULT 0,
    f_screen INTEGER NOT NULL DEFAULT 0,
    f_lesson INTEGER NOT NULL DEFAULT 0,
    f_u TEXT NOT NULL DEFAULT '',
    f_t TEXT NOT NULL DEFAULT '',
    f_s TEXT NOT NULL DEFAULT ''
);

-- The last battle, kept until its result is confirmed. Column order is part of
-- the file format.
CREATE TABLE t_fight_finished (
    f_email TEXT NOT NULL DEFAULT '',
    f_time INTEGER NOT NULL DEFAULT 0,
    f_stage INTEGER NOT NULL DEFAULT 0,
    f_sub_stage INTEGER NOT NULL DEFAULT 0,
    f_data TEXT NOT NULL DEFAULT '',
    f_team TEXT NOT NULL DEFAULT '',
    f_team_str TEXT NOT NULL DEFAULT '',
    f_mode INTEGER NOT NULL DEFAULT 0,
    f_sub_mode INTEGER NOT NULL DEFAULT 0,
    f_bg TEXT NOT NULL DEFAULT '',
    f_finished INTEGER NOT NULL DEFAULT 1,
    f_finished_recount INTEGER NOT NULL DEFAULT 0
);

-- The version of this file, compared with the server's "f_userdb_version".
CREATE TABLE t_sys (
    f_db_ver INTEGER NOT NULL DEFAULT 0
);
INSERT INTO t_sys (f_db_ver) VALUES (1);
