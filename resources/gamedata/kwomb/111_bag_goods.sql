-- The bonus cards of the bag: used from the goods page, they start a timed
-- bonus of experience (20, 21) or silver (23, 24).
INSERT INTO t_goods (f_id, f_name, f_type, f_pay_order, f_img, f_intro, f_vip, f_price, f_count, f_currency, f_limit_currency, f_get_parameter, f_use_type) VALUES
    (20, '修为请帖', 1, 20, 'Goods_20', '一小时内战斗获得的经验增加50%', 0, 50, 0, 1, 1, 3600, 1),
    (21, '修为金帖', 1, 21, 'Goods_21', '一天内战斗获得的经验增加50%', 0, 200, 0, 1, 1, 86400, 1),
    (23, '聚宝请帖', 1, 23, 'Goods_23', '一小时内战斗获得的银两增加50%', 0, 50, 0, 1, 1, 3600, 1),
    (24, '聚宝金帖', 1, 24, 'Goods_24', '一天内战斗获得的银两增加50%', 0, 200, 0, 1, 1, 86400, 1);
