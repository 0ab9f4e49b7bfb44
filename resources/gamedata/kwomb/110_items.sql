-- Treasures, formations, items, suits, goods and the treasure and
-- formation albums. Image MD5 columns are filled by the database builder.

INSERT INTO t_weapon (f_id, f_name, f_intro, f_star, f_level, f_get_id, f_upgrade_odds, f_get_odds, f_blocks_type, f_price_base, f_small_img, f_small_frame, f_small_bg, f_middle_img, f_middle_frame, f_middle_bg, f_big_img, f_big_frame, f_big_bg, f_c_img) VALUES
    (1, '打神鞭', '专打神仙的法鞭，佩戴者攻击提升', 5, 1, 2, 100.0, 20.0, 1, 4000, 'weapon/s_1.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_1.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_1.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_1.png'),
    (2, '打神鞭+1', '专打神仙的法鞭，佩戴者攻击提升', 5, 2, 3, 150.0, 30.0, 1, 8000, 'weapon/s_2.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_2.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_2.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_2.png'),
    (3, '打神鞭+2', '专打神仙的法鞭，佩戴者攻击提升', 5, 3, 0, 200.0, 40.0, 1, 12000, 'weapon/s_3.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_3.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_3.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_3.png'),
    (4, '混天绫', '七尺红绫，可缚敌将，佩戴者闪避提升', 4, 1, 5, 100.0, 20.0, 1, 2000, 'weapon/s_4.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_4.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_4.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_4.png'),
    (5, '混天绫+1', '七尺红绫，可缚敌将，佩戴者闪避提升', 4, 2, 6, 150.0, 30.0, 1, 4000, 'weapon/s_5.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_5.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_5.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_5.png'),
    (6, '混天绫+2', '七尺红绫，可缚敌将，佩戴者闪避提升', 4, 3, 0, 200.0, 40.0, 1, 6000, 'weapon/s_6.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_6.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_6.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_6.png'),
    (7, '乾坤圈', '金圈护体，佩戴者生命提升', 3, 1, 8, 100.0, 20.0, 1, 1000, 'weapon/s_7.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_7.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_7.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_7.png'),
    (8, '乾坤圈+1', '金圈护体，佩戴者生命提升', 3, 2, 9, 150.0, 30.0, 1, 2000, 'weapon/s_8.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_8.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_8.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_8.png'),
    (9, '乾坤圈+2', '金圈护体，佩戴者生命提升', 3, 3, 0, 200.0, 40.0, 1, 3000, 'weapon/s_9.png', 'WeaponFrameS', 'WeaponBGS', 'weapon/m_9.png', 'WeaponFrameM', 'WeaponBGM', 'weapon/b_9.png', 'WeaponFrameB', 'WeaponBGB', 'weapon/c_9.png');

INSERT INTO t_zhenfa (f_id, f_name, f_intro, f_star, f_level, f_get_id, f_upgrade_odds, f_get_odds, f_blocks_type, f_price_base, f_small_img, f_small_frame, f_small_bg, f_middle_img, f_middle_frame, f_middle_bg, f_big_img, f_big_frame, f_big_bg, f_c_img) VALUES
    (1, '九曲黄河阵', '阵中全体友军防御提升', 5, 1, 2, 100.0, 20.0, 1, 4000, 'zhenfa/s_1.png', 'ZhenfaFrameS', 'ZhenfaBGS', 'zhenfa/m_1.png', 'ZhenfaFrameM', 'ZhenfaBGM', 'zhenfa/b_1.png', 'ZhenfaFrameB', 'ZhenfaBGB', 'zhenfa/c_1.png'),
    (2, '九曲黄河阵+1', '阵中全体友军防御提升', 5, 2, 3, 150.0, 30.0, 1, 8000, 'zhenfa/s_2.png', 'ZhenfaFrameS', 'ZhenfaBGS', 'zhenfa/m_2.png', 'ZhenfaFrameM', 'ZhenfaBGM', 'zhenfa/b_2.png', 'ZhenfaFrameB', 'ZhenfaBGB', 'zhenfa/c_2.png'),
    (3, '九曲黄河阵+2', '阵中全体友军防御提升', 5, 3, 0, 200.0, 40.0, 1, 12000, 'zhenfa/s_3.png', 'ZhenfaFrameS', 'ZhenfaBGS', 'zhenfa/m_3.png', 'ZhenfaFrameM', 'ZhenfaBGM', 'zhenfa/b_3.png', 'ZhenfaFrameB', 'ZhenfaBGB', 'zhenfa/c_3.png'),
    (4, '一字长蛇阵', '阵中全体友军速度提升', 3, 1, 5, 100.0, 20.0, 1, 1000, 'zhenfa/s_4.png', 'ZhenfaFrameS', 'ZhenfaBGS', 'zhenfa/m_4.png', 'ZhenfaFrameM', 'ZhenfaBGM', 'zhenfa/b_4.png', 'ZhenfaFrameB', 'ZhenfaBGB', 'zhenfa/c_4.png'),
    (5, '一字长蛇阵+1', '阵中全体友军速度提升', 3, 2, 6, 150.0, 30.0, 1, 2000, 'zhenfa/s_5.png', 'ZhenfaFrameS', 'ZhenfaBGS', 'zhenfa/m_5.png', 'ZhenfaFrameM', 'ZhenfaBGM', 'zhenfa/b_5.png', 'ZhenfaFrameB', 'ZhenfaBGB', 'zhenfa/c_5.png'),
    (6, '一字长蛇阵+2', '阵中全体友军速度提升', 3, 3, 0, 200.0, 40.0, 1, 3000, 'zhenfa/s_6.png', 'ZhenfaFrameS', 'ZhenfaBGS', 'zhenfa/m_6.png', 'ZhenfaFrameM', 'ZhenfaBGM', 'zhenfa/b_6.png', 'ZhenfaFrameB', 'ZhenfaBGB', 'zhenfa/c_6.png');

INSERT INTO t_suit (f_id, f_order, f_name, f_source, f_use) VALUES
    (1, 1, '封神榜残页', '主线关卡掉落', '集齐四页可换取五星将魂'),
    (2, 2, '昆仑灵草', '金鸡岭掉落、每日签到赠送', '集齐可用于卡牌进化'),
    (3, 3, '炼器玄铁', '险关掉落', '集齐可用于法宝升级'),
    (4, 4, '天书三卷', '活动关卡掉落', '集齐可用于阵法领悟');

INSERT INTO t_items (f_id, f_name, f_suit_id, f_sale_type, f_price, f_get_odds, f_img, f_img_frame, f_img_bg, f_source, f_stage_type, f_stage_id, f_stage_list_id, f_stage_bg, f_stage_title_img) VALUES
    (1, '封神榜·天', 1, 1, 500, 10.0, 'Item_001', 'ItemFrame1', 'ItemBG1', '西岐城外·一', 0, 1, 1, 'stage_bg/n001', 'stage/t_1.png'),
    (2, '封神榜·地', 1, 1, 500, 10.0, 'Item_002', 'ItemFrame1', 'ItemBG1', '西岐城外·二', 0, 1, 2, 'stage_bg/n002', 'stage/t_1.png'),
    (3, '封神榜·人', 1, 1, 500, 10.0, 'Item_003', 'ItemFrame1', 'ItemBG1', '西岐城外·三', 0, 1, 3, 'stage_bg/n003', 'stage/t_1.png'),
    (4, '封神榜·神', 1, 1, 500, 10.0, 'Item_004', 'ItemFrame1', 'ItemBG1', '西岐城外·四', 0, 1, 4, 'stage_bg/n004', 'stage/t_1.png'),
    (5, '九叶灵芝', 2, 1, 1000, 20.0, 'Item_005', 'ItemFrame2', 'ItemBG2', '金鸡岭·一', 0, 2, 5, 'stage_bg/n005', 'stage/t_2.png'),
    (6, '紫菱草', 2, 1, 1000, 20.0, 'Item_006', 'ItemFrame2', 'ItemBG2', '金鸡岭·一', 0, 2, 5, 'stage_bg/n005', 'stage/t_2.png'),
    (7, '玉髓花', 2, 1, 1000, 20.0, 'Item_007', 'ItemFrame2', 'ItemBG2', '每日签到赠送', 0, 0, 0, '', ''),
    (8, '玄铁', 3, 1, 1500, 30.0, 'Item_008', 'ItemFrame3', 'ItemBG3', '西岐城外·险一', 1, 1, 1, 'stage_bg/h001', 'stage/h_1.png'),
    (9, '赤铜', 3, 1, 1500, 30.0, 'Item_009', 'ItemFrame3', 'ItemBG3', '西岐城外·险二', 1, 1, 2, 'stage_bg/h002', 'stage/h_1.png'),
    (10, '星辰砂', 3, 1, 1500, 30.0, 'Item_010', 'ItemFrame3', 'ItemBG3', '西岐城外·险二', 1, 1, 2, 'stage_bg/h002', 'stage/h_1.png'),
    (11, '天书·上卷', 4, 1, 2000, 40.0, 'Item_011', 'ItemFrame4', 'ItemBG4', '周营试炼·一', 2, 1, 1, 'stage_bg/a001', 'stage/a_1.png'),
    (12, '天书·中卷', 4, 1, 2000, 40.0, 'Item_012', 'ItemFrame4', 'ItemBG4', '周营试炼·二', 2, 1, 2, 'stage_bg/a002', 'stage/a_1.png'),
    (13, '天书·下卷', 4, 1, 2000, 40.0, 'Item_013', 'ItemFrame4', 'ItemBG4', '封神台·一', 2, 2, 4, 'stage_bg/a004', 'stage/a_2.png'),
    (14, '奥义残卷', 0, 1, 1000, 150.0, 'Item_014', 'ItemFrame5', 'ItemBG5', '', 0, 0, 0, '', ''),
    (15, '奥义书', 0, 1, 1000, 300.0, 'Item_015', 'ItemFrame5', 'ItemBG5', '', 0, 0, 0, '', ''),
    (16, '奥义真解', 0, 1, 1000, 600.0, 'Item_016', 'ItemFrame5', 'ItemBG5', '', 0, 0, 0, '', '');

INSERT INTO t_goods (f_id, f_name, f_type, f_pay_order, f_img, f_intro, f_vip, f_price, f_count, f_currency, f_limit_currency, f_get_parameter, f_use_type) VALUES
    (1, '体力丹', 1, 1, 'Goods_01', '立即恢复30点体力', 0, 20, 0, 1, 1, 30, 1),
    (2, '精力丹', 1, 2, 'Goods_02', '立即恢复10点精力', 0, 20, 0, 1, 1, 10, 1),
    (3, '卡位扩充符', 3, 3, 'Goods_03', '卡牌上限增加5', 0, 50, 0, 1, 1, 5, 1),
    (4, '好友扩充符', 3, 4, 'Goods_04', '好友上限增加5', 0, 50, 0, 1, 1, 5, 1),
    (5, '召唤令', 2, 5, 'Goods_05', '可在召唤中抽取一次卡牌', 0, 100, 0, 1, 1, 1, 0),
    (6, '金宝箱', 2, 6, 'Goods_06', '打开可随机获得五星卡牌或大量银两', 3, 300, 0, 1, 1, 1, 1),
    (7, '如意宝箱', 2, 7, 'Goods_07', '打开可获得多件珍稀材料', 0, 30, 0, 1, 1, 1, 0),
    (8, '法宝宝箱', 2, 8, 'Goods_08', '打开可随机获得一件法宝', 0, 40, 0, 1, 1, 1, 0),
    (9, '阵法宝箱', 2, 9, 'Goods_09', '打开可随机获得一件阵法', 0, 40, 0, 1, 1, 1, 0),
    (10, '体力仙露', 1, 10, 'Goods_10', '体力立即回满', 0, 10, 0, 1, 1, 0, 0),
    (11, '精力仙露', 1, 11, 'Goods_11', '精力立即回满', 3, 10, 0, 1, 1, 0, 0),
    (12, '将星扩充', 3, 12, 'Goods_12', '将星上限增加5', 0, 20, 0, 1, 1, 5, 0),
    (13, '好友扩充', 3, 13, 'Goods_13', '好友上限增加5', 0, 20, 0, 1, 1, 5, 0),
    (14, '寻常食盒', 4, 14, 'Goods_14', '打包鱼的普通食盒，保鲜期较短', 0, 10, 0, 1, 1, 0, 1),
    (16, '精致食盒', 4, 16, 'Goods_16', '打包鱼的精致食盒，保鲜期较长', 0, 30, 0, 1, 1, 1, 1),
    (18, '铜锣烧', 1, 18, 'Goods_18', '召魂童子最爱的点心，可多召唤一次魂魄', 0, 20, 0, 1, 1, 1, 0),
    (26, '灵珠子元神', 1, 26, 'Goods_26', '进化时使用可获得2倍升星几率', 0, 100, 0, 1, 1, 2, 0),
    (27, '改名符', 3, 27, 'Goods_27', '可以修改一次角色名字', 0, 100, 0, 1, 1, 1, 1),
    (29, '土遁符', 1, 29, 'Goods_29', '今日挑战次数已满的关卡可再挑战5次', 0, 30, 0, 1, 1, 5, 0),
    (30, 'VIP礼包', 2, 30, 'Goods_30', 'VIP专享礼包，内含体力丹与银两', 1, 200, 0, 1, 1, 1, 1),
    (40, '大还丹', 5, 40, 'Goods_40', '立即恢复30点体力', 0, 3000, 0, 2, 2, 30, 0),
    (41, '仙羽灵符', 5, 41, 'Goods_41', '斗法时全队攻击提升一成', 0, 100, 0, 11, 11, 1, 0),
    (42, '灵石锦囊', 5, 42, 'Goods_42', '打开可获得银两五万', 0, 60, 0, 1, 1, 1, 0),
    (43, '龙魄精华', 5, 43, 'Goods_43', '进化所需的珍稀材料', 0, 5, 0, 9, 0, 1, 0),
    (50, '60灵石', 6, 50, 'Goods_50', '0', 0, 6, 0, 0, 0, 60, 0),
    (51, '300灵石', 6, 51, 'Goods_51', '30', 0, 30, 0, 0, 0, 300, 0),
    (52, '980灵石', 6, 52, 'Goods_52', '120', 0, 98, 0, 0, 0, 980, 0),
    (53, '1980灵石', 6, 53, 'Goods_53', '300', 0, 198, 0, 0, 0, 1980, 0),
    (54, '3280灵石', 6, 54, 'Goods_54', '600', 0, 328, 0, 0, 0, 3280, 0);

INSERT INTO t_weapon_album (f_id, f_card_id, f_scard_img, f_scard_frame, f_scard_bg) VALUES
    (1, 1, 'weapon/a_1.png', 'SCardFrame5', 'SCardBGWeapon'),
    (2, 2, 'weapon/a_2.png', 'SCardFrame5', 'SCardBGWeapon'),
    (3, 3, 'weapon/a_3.png', 'SCardFrame5', 'SCardBGWeapon'),
    (4, 4, 'weapon/a_4.png', 'SCardFrame4', 'SCardBGWeapon'),
    (5, 5, 'weapon/a_5.png', 'SCardFrame4', 'SCardBGWeapon'),
    (6, 6, 'weapon/a_6.png', 'SCardFrame4', 'SCardBGWeapon'),
    (7, 7, 'weapon/a_7.png', 'SCardFrame3', 'SCardBGWeapon'),
    (8, 8, 'weapon/a_8.png', 'SCardFrame3', 'SCardBGWeapon'),
    (9, 9, 'weapon/a_9.png', 'SCardFrame3', 'SCardBGWeapon');

INSERT INTO t_zhenfa_album (f_id, f_card_id, f_scard_img, f_scard_frame, f_scard_bg) VALUES
    (1, 1, 'zhenfa/a_1.png', 'SCardFrame5', 'SCardBGZhenfa'),
    (2, 2, 'zhenfa/a_2.png', 'SCardFrame5', 'SCardBGZhenfa'),
    (3, 3, 'zhenfa/a_3.png', 'SCardFrame5', 'SCardBGZhenfa'),
    (4, 4, 'zhenfa/a_4.png', 'SCardFrame3', 'SCardBGZhenfa'),
    (5, 5, 'zhenfa/a_5.png', 'SCardFrame3', 'SCardBGZhenfa'),
    (6, 6, 'zhenfa/a_6.png', 'SCardFrame3', 'SCardBGZhenfa');
