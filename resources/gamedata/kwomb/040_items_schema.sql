-- Talents, skills, treasures, formations, items, suits and goods. The game
-- reads several of these tables by column position, so the column order is
-- part of the file format; keep it when adding columns (append only).
-- Image paths name files of the content server; every "<x>_md5" column holds
-- the MD5 of the "-hd" file that the server serves for its "<x>_img" path.

-- 0 f_id, 1 f_name, 2 f_intro, 3-14 twelve bonuses (may be negative),
-- 15 f_c_img, 16 f_c_md5.
CREATE TABLE t_talent (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_add_hp INTEGER NOT NULL DEFAULT 0,
    f_add_ap INTEGER NOT NULL DEFAULT 0,
    f_add_hp_rate INTEGER NOT NULL DEFAULT 0,
    f_add_ap_rate INTEGER NOT NULL DEFAULT 0,
    f_add_crit INTEGER NOT NULL DEFAULT 0,
    f_add_dodge INTEGER NOT NULL DEFAULT 0,
    f_add_hit INTEGER NOT NULL DEFAULT 0,
    f_add_block INTEGER NOT NULL DEFAULT 0,
    f_add_counter INTEGER NOT NULL DEFAULT 0,
    f_add_pierce INTEGER NOT NULL DEFAULT 0,
    f_add_heal INTEGER NOT NULL DEFAULT 0,
    f_add_speed INTEGER NOT NULL DEFAULT 0,
    f_c_img TEXT NOT NULL DEFAULT '',
    f_c_md5 TEXT NOT NULL DEFAULT ''
);

-- 0 f_id, 1 f_type, 2 f_name, 3 f_intro, 4 f_power, 5 f_max_level,
-- 6 f_upgrade_odds, 7-18 the art set (small, middle, big: img, md5, frame,
-- bg), 19 f_c_img, 20 f_c_md5.
CREATE TABLE t_skill (
    f_id INTEGER PRIMARY KEY,
    f_type INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_power INTEGER NOT NULL DEFAULT 0,
    f_max_level INTEGER NOT NULL DEFAULT 0,
    f_upgrade_odds REAL NOT NULL DEFAULT 0,
    f_small_img TEXT NOT NULL DEFAULT '',
    f_small_md5 TEXT NOT NULL DEFAULT '',
    f_small_frame TEXT NOT NULL DEFAULT '',
    f_small_bg TEXT NOT NULL DEFAULT '',
    f_middle_img TEXT NOT NULL DEFAULT '',
    f_middle_md5 TEXT NOT NULL DEFAULT '',
    f_middle_frame TEXT NOT NULL DEFAULT '',
    f_middle_bg TEXT NOT NULL DEFAULT '',
    f_big_img TEXT NOT NULL DEFAULT '',
    f_big_md5 TEXT NOT NULL DEFAULT '',
    f_big_frame TEXT NOT NULL DEFAULT '',
    f_big_bg TEXT NOT NULL DEFAULT '',
    f_c_img TEXT NOT NULL DEFAULT '',
    f_c_md5 TEXT NOT NULL DEFAULT ''
);

-- Treasures. 0 f_id, 1 f_name, 2 f_intro, 3 f_star, 4 f_level, 5 f_get_id,
-- 6 f_upgrade_odds, 7 f_get_odds, 8 f_blocks_type, 9 f_price_base,
-- 10-21 the art set, 22 f_c_img, 23 f_c_md5.
CREATE TABLE t_weapon (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_star INTEGER NOT NULL DEFAULT 0,
    f_level INTEGER NOT NULL DEFAULT 0,
    f_get_id INTEGER NOT NULL DEFAULT 0,
    f_upgrade_odds REAL NOT NULL DEFAULT 0,
    f_get_odds REAL NOT NULL DEFAULT 0,
    f_blocks_type INTEGER NOT NULL DEFAULT 0,
    f_price_base INTEGER NOT NULL DEFAULT 0,
    f_small_img TEXT NOT NULL DEFAULT '',
    f_small_md5 TEXT NOT NULL DEFAULT '',
    f_small_frame TEXT NOT NULL DEFAULT '',
    f_small_bg TEXT NOT NULL DEFAULT '',
    f_middle_img TEXT NOT NULL DEFAULT '',
    f_middle_md5 TEXT NOT NULL DEFAULT '',
    f_middle_frame TEXT NOT NULL DEFAULT '',
    f_middle_bg TEXT NOT NULL DEFAULT '',
    f_big_img TEXT NOT NULL DEFAULT '',
    f_big_md5 TEXT NOT NULL DEFAULT '',
    f_big_frame TEXT NOT NULL DEFAULT '',
    f_big_bg TEXT NOT NULL DEFAULT '',
    f_c_img TEXT NOT NULL DEFAULT '',
    f_c_md5 TEXT NOT NULL DEFAULT ''
);

-- Formations: the same columns as the treasures.
CREATE TABLE t_zhenfa (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_star INTEGER NOT NULL DEFAULT 0,
    f_level INTEGER NOT NULL DEFAULT 0,
    f_get_id INTEGER NOT NULL DEFAULT 0,
    f_upgrade_odds REAL NOT NULL DEFAULT 0,
    f_get_odds REAL NOT NULL DEFAULT 0,
    f_blocks_type INTEGER NOT NULL DEFAULT 0,
    f_price_base INTEGER NOT NULL DEFAULT 0,
    f_small_img TEXT NOT NULL DEFAULT '',
    f_small_md5 TEXT NOT NULL DEFAULT '',
    f_small_frame TEXT NOT NULL DEFAULT '',
    f_small_bg TEXT NOT NULL DEFAULT '',
    f_middle_img TEXT NOT NULL DEFAULT '',
    f_middle_md5 TEXT NOT NULL DEFAULT '',
    f_middle_frame TEXT NOT NULL DEFAULT '',
    f_middle_bg TEXT NOT NULL DEFAULT '',
    f_big_img TEXT NOT NULL DEFAULT '',
    f_big_md5 TEXT NOT NULL DEFAULT '',
    f_big_frame TEXT NOT NULL DEFAULT '',
    f_big_bg TEXT NOT NULL DEFAULT '',
    f_c_img TEXT NOT NULL DEFAULT '',
    f_c_md5 TEXT NOT NULL DEFAULT ''
);

-- Items (suit pieces and materials). f_img, f_img_frame and f_img_bg are
-- sprite-frame names of the packaged item sheets, not downloaded files.
-- Positions 0 to 8 are read by position; the columns after them by name (the
-- evolution materials' whole rows): where the item drops, f_source (the text
-- the sources list shows) and the stage a "获取" leads to: the game mode
-- (f_stage_type: 0 normal, 1 hard, 2 activity), the stage group (f_stage_id,
-- the f_id of t_stage, t_hard_stage or t_activity_stage), the stage
-- (f_stage_list_id, the f_id of its sub-stage list), its battle background
-- (f_stage_bg, the sub-stage's f_bg) and the group's title image and its MD5
-- (f_stage_title_img, f_stage_title_md5, as the group's row has them). An item
-- that drops on no stage has f_stage_id 0.
CREATE TABLE t_items (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_suit_id INTEGER NOT NULL DEFAULT 0,
    f_sale_type INTEGER NOT NULL DEFAULT 0,
    f_price INTEGER NOT NULL DEFAULT 0,
    f_get_odds REAL NOT NULL DEFAULT 0,
    f_img TEXT NOT NULL DEFAULT '',
    f_img_frame TEXT NOT NULL DEFAULT '',
    f_img_bg TEXT NOT NULL DEFAULT '',
    f_source TEXT NOT NULL DEFAULT '',
    f_stage_type INTEGER NOT NULL DEFAULT 0,
    f_stage_id INTEGER NOT NULL DEFAULT 0,
    f_stage_list_id INTEGER NOT NULL DEFAULT 0,
    f_stage_bg TEXT NOT NULL DEFAULT '',
    f_stage_title_img TEXT NOT NULL DEFAULT '',
    f_stage_title_md5 TEXT NOT NULL DEFAULT ''
);

-- 0 f_id, 1 f_order, 2 f_name, 3 f_source, 4 f_use.
CREATE TABLE t_suit (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_source TEXT NOT NULL DEFAULT '',
    f_use TEXT NOT NULL DEFAULT ''
);

-- Goods of the shop and the dialogs, read by column name. f_img is a frame
-- name of the packaged item sheet. The server's list figures (price,
-- discount, count, currency...) are laid over a row when it is shown.
CREATE TABLE t_goods (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_type INTEGER NOT NULL DEFAULT 0,
    f_pay_order INTEGER NOT NULL DEFAULT 0,
    f_img TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_vip INTEGER NOT NULL DEFAULT 0,
    f_price INTEGER NOT NULL DEFAULT 0,
    f_count INTEGER NOT NULL DEFAULT 0,
    f_currency INTEGER NOT NULL DEFAULT 0,
    f_limit_currency INTEGER NOT NULL DEFAULT 0,
    f_get_parameter INTEGER NOT NULL DEFAULT 0,
    f_use_type INTEGER NOT NULL DEFAULT 0
);
