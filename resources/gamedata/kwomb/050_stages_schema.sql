-- Stages, adventure entries, tasks, ladder rewards and albums. Tables read by
-- column position keep their column order (append only).

-- Normal and hard stages: 0 f_id, 1 f_order, 2 f_need_level, 3 f_name,
-- 4 f_title_img, 5 f_title_md5 (the title image of the stage list).
CREATE TABLE t_stage (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_need_level INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_title_img TEXT NOT NULL DEFAULT '',
    f_title_md5 TEXT NOT NULL DEFAULT ''
);

CREATE TABLE t_hard_stage (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_need_level INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_title_img TEXT NOT NULL DEFAULT '',
    f_title_md5 TEXT NOT NULL DEFAULT ''
);

-- Sub-stages, read by column name; f_stage_id names the stage.
CREATE TABLE t_stage_list (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_stage_id INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_get_exp INTEGER NOT NULL DEFAULT 0,
    f_get_gold INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE t_hard_stage_list (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_stage_id INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_get_exp INTEGER NOT NULL DEFAULT 0,
    f_get_gold INTEGER NOT NULL DEFAULT 0
);

-- Activity stages: 0 f_id, 1 f_camp, 2 f_order, 3 f_need_level, 4 f_intro,
-- 5 f_name, 6 f_title_img, 7 f_title_md5.
CREATE TABLE t_activity_stage (
    f_id INTEGER PRIMARY KEY,
    f_camp INTEGER NOT NULL DEFAULT 0,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_need_level INTEGER NOT NULL DEFAULT 0,
    f_intro TEXT NOT NULL DEFAULT '',
    f_name TEXT NOT NULL DEFAULT '',
    f_title_img TEXT NOT NULL DEFAULT '',
    f_title_md5 TEXT NOT NULL DEFAULT ''
);

CREATE TABLE t_activity_stage_list (
    f_id INTEGER PRIMARY KEY,
    f_camp INTEGER NOT NULL DEFAULT 0,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_stage_id INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_need_level INTEGER NOT NULL DEFAULT 0,
    f_get_exp INTEGER NOT NULL DEFAULT 0,
    f_get_gold INTEGER NOT NULL DEFAULT 0,
    f_bg TEXT NOT NULL DEFAULT ''
);

-- Adventure hub entries: 0 f_id, 1 f_order, 2 f_type, 3 f_need_level,
-- 4 f_name, 5 f_intro, 6 f_menu_off, 7 f_menu_on (sprite-frame names of the
-- menu button), 8 f_url.
CREATE TABLE t_adventure (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_type INTEGER NOT NULL DEFAULT 0,
    f_need_level INTEGER NOT NULL DEFAULT 0,
    f_name TEXT NOT NULL DEFAULT '',
    f_intro TEXT NOT NULL DEFAULT '',
    f_menu_off TEXT NOT NULL DEFAULT '',
    f_menu_on TEXT NOT NULL DEFAULT '',
    f_url TEXT NOT NULL DEFAULT ''
);

-- Tasks: 0 f_id, 1 f_name, 2 f_pre_id, 3 f_order, 4 f_camp,
-- 5 f_award_type, 6 f_award_parameter, 7 f_condition_type,
-- 8 f_condition_parameter, 9 f_condition_intro, 10 f_img (frame name).
CREATE TABLE t_task (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_pre_id INTEGER NOT NULL DEFAULT 0,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_camp INTEGER NOT NULL DEFAULT 0,
    f_award_type INTEGER NOT NULL DEFAULT 0,
    f_award_parameter INTEGER NOT NULL DEFAULT 0,
    f_condition_type INTEGER NOT NULL DEFAULT 0,
    f_condition_parameter INTEGER NOT NULL DEFAULT 0,
    f_condition_intro TEXT NOT NULL DEFAULT '',
    f_img TEXT NOT NULL DEFAULT ''
);

-- Ladder exchange rewards: 0 f_id, 1 f_name, 2 f_reward_type,
-- 3 f_reward_id, 4 f_img_type (1: f_img is a card id, else an item-sheet
-- frame name), 5 f_img.
CREATE TABLE t_pvp_score_reward (
    f_id INTEGER PRIMARY KEY,
    f_name TEXT NOT NULL DEFAULT '',
    f_reward_type INTEGER NOT NULL DEFAULT 0,
    f_reward_id INTEGER NOT NULL DEFAULT 0,
    f_img_type INTEGER NOT NULL DEFAULT 0,
    f_img TEXT NOT NULL DEFAULT ''
);

-- Help albums. Rows with f_id 0 or f_card_id 0 are never shown.
CREATE TABLE t_hero_album (
    f_id INTEGER PRIMARY KEY,
    f_card_id INTEGER NOT NULL DEFAULT 0,
    f_job INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE t_weapon_album (
    f_id INTEGER PRIMARY KEY,
    f_card_id INTEGER NOT NULL DEFAULT 0,
    f_scard_img TEXT NOT NULL DEFAULT '',
    f_scard_md5 TEXT NOT NULL DEFAULT '',
    f_scard_frame TEXT NOT NULL DEFAULT '',
    f_scard_bg TEXT NOT NULL DEFAULT ''
);

CREATE TABLE t_zhenfa_album (
    f_id INTEGER PRIMARY KEY,
    f_card_id INTEGER NOT NULL DEFAULT 0,
    f_scard_img TEXT NOT NULL DEFAULT '',
    f_scard_md5 TEXT NOT NULL DEFAULT '',
    f_scard_frame TEXT NOT NULL DEFAULT '',
    f_scard_bg TEXT NOT NULL DEFAULT ''
);
