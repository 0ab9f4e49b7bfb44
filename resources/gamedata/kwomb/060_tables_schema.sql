-- Level, evolution, book, text, VIP and nick tables, read by column name
-- (the nick tables by their first column).

-- f_exp_<n>: the experience at which a card of experience type n reaches
-- the level.
CREATE TABLE t_card_levelup (
    f_level INTEGER PRIMARY KEY,
    f_exp_1 INTEGER NOT NULL DEFAULT 0,
    f_exp_2 INTEGER NOT NULL DEFAULT 0,
    f_exp_3 INTEGER NOT NULL DEFAULT 0,
    f_exp_4 INTEGER NOT NULL DEFAULT 0
);

-- A card that can evolve, what it becomes and the silver it costs.
CREATE TABLE t_card_upgrade (
    f_card_id INTEGER PRIMARY KEY,
    f_get_cardid INTEGER NOT NULL DEFAULT 0,
    f_need_gold INTEGER NOT NULL DEFAULT 0
);

-- Experience a skill book of level f_id gives.
CREATE TABLE t_book_exp (
    f_id INTEGER PRIMARY KEY,
    f_exp INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE t_card_intro (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT ''
);

-- Strategy texts.
CREATE TABLE t_faq (
    f_id INTEGER PRIMARY KEY,
    f_intro TEXT NOT NULL DEFAULT ''
);

-- VIP privileges, one line per row.
CREATE TABLE t_vip (
    f_vip INTEGER NOT NULL DEFAULT 0,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_intro TEXT NOT NULL DEFAULT ''
);

-- Parts of random nicks, one per row.
CREATE TABLE t_first_nick (
    f_name TEXT NOT NULL DEFAULT ''
);

CREATE TABLE t_middle_nick (
    f_name TEXT NOT NULL DEFAULT ''
);

CREATE TABLE t_last_nick (
    f_name TEXT NOT NULL DEFAULT ''
);
