-- The signed-in player's row and teams: written from the login and creation
-- replies, so the package ships them empty. Column order is part of the file
-- format (the player row is read and inserted in this order).
CREATE TABLE t_player (
    f_uid INTEGER NOT NULL DEFAULT 0,
    f_nick TEXT NOT NULL DEFAULT '',
    f_camp INTEGER NOT NULL DEFAULT 0,
    f_vip INTEGER NOT NULL DEFAULT 0,
    f_vip_date INTEGER NOT NULL DEFAULT 0,
    f_level INTEGER NOT NULL DEFAULT 0,
    f_exp INTEGER NOT NULL DEFAULT 0,
    f_next_exp INTEGER NOT NULL DEFAULT 0,
    f_money INTEGER NOT NULL DEFAULT 0,
    f_gold INTEGER NOT NULL DEFAULT 0,
    f_energy INTEGER NOT NULL DEFAULT 0,
    f_energy_date INTEGER NOT NULL DEFAULT 0,
    f_max_energy INTEGER NOT NULL DEFAULT 0,
    f_power INTEGER NOT NULL DEFAULT 0,
    f_power_date INTEGER NOT NULL DEFAULT 0,
    f_max_power INTEGER NOT NULL DEFAULT 0,
    f_maxcard INTEGER NOT NULL DEFAULT 0,
    f_maxfriend INTEGER NOT NULL DEFAULT 0,
    f_max_lp INTEGER NOT NULL DEFAULT 0,
    f_pve_score INTEGER NOT NULL DEFAULT 0,
    f_pve_date INTEGER NOT NULL DEFAULT 0,
    f_pvp_score INTEGER NOT NULL DEFAULT 0,
    f_pvp_date INTEGER NOT NULL DEFAULT 0,
    f_pvp_counts INTEGER NOT NULL DEFAULT 0,
    f_pvp_ranking INTEGER NOT NULL DEFAULT 0,
    f_pvp_title TEXT NOT NULL DEFAULT '',
    f_ucard_blocks INTEGER NOT NULL DEFAULT 0,
    f_login_counts INTEGER NOT NULL DEFAULT 0,
    f_login_date INTEGER NOT NULL DEFAULT 0,
    f_pay_counts INTEGER NOT NULL DEFAULT 0,
    f_pay_money INTEGER NOT NULL DEFAULT 0,
    f_pay_date INTEGER NOT NULL DEFAULT 0,
    f_new_msg INTEGER NOT NULL DEFAULT 0
);

-- One row per place of the server's team list: f_id is the 1-based place (the
-- leader is place 1), f_order the position in the line-up.
CREATE TABLE t_player_pve_team (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_player_card_id INTEGER NOT NULL DEFAULT 0,
    f_system_card_id INTEGER NOT NULL DEFAULT 0,
    f_level INTEGER NOT NULL DEFAULT 0,
    f_is_master INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE t_player_pvp_team (
    f_id INTEGER PRIMARY KEY,
    f_order INTEGER NOT NULL DEFAULT 0,
    f_player_card_id INTEGER NOT NULL DEFAULT 0,
    f_system_card_id INTEGER NOT NULL DEFAULT 0,
    f_level INTEGER NOT NULL DEFAULT 0,
    f_is_master INTEGER NOT NULL DEFAULT 0
);
