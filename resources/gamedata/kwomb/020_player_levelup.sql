-- Player levels: f_exp is the experience at which the level starts (level 1
-- starts at 0), so the level after L is reached at the f_exp of L + 1.
CREATE TABLE t_player_levelup (
    f_level INTEGER PRIMARY KEY,
    f_exp INTEGER NOT NULL DEFAULT 0
);
-- Each step costs 100 x L + 10 x L x L more than the level before it.
WITH RECURSIVE level(l, e) AS (
    SELECT 1, 0
    UNION ALL
    SELECT l + 1, e + 100 * l + 10 * l * l FROM level WHERE l < 60
)
INSERT INTO t_player_levelup (f_level, f_exp) SELECT l, e FROM level;
