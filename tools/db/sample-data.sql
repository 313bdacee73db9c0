/* A little sample data. Stored as UTF-8; create-sample-db.sh converts it to Windows-1250. */
insert into d_vat (vat_id, vat_percent, vat_name) values (1, 23, "23%");
insert into d_vat (vat_id, vat_percent, vat_name) values (2, 8, "8%");
insert into d_vat (vat_id, vat_percent, vat_name) values (3, 5, "5%");
insert into d_vat (vat_id, vat_percent, vat_name) values (4, 0, "ZW");
insert into d_vat (vat_id, vat_percent, vat_name) values (5, 0, "0%");

insert into operator (operator_id, operator_name, grpuzy_id) values (1, "Katarzyna Wiśniewska", 1);
insert into operator (operator_id, operator_name, grpuzy_id) values (2, "Łukasz Kołodziej", 2);
insert into pos_d_uprawnienia (grpuzy_id, grupyupr_id, tupr_id, upr_value) values (1, 1, 7, "T");
insert into pos_d_uprawnienia (grpuzy_id, grupyupr_id, tupr_id, upr_value) values (1, 1, 3, "T");
insert into pos_d_uprawnienia (grpuzy_id, grupyupr_id, tupr_id, upr_value) values (2, 1, 7, "F");

insert into D_PAYFORM (pay_id, pay_name) values (1, "GOTÓWKA");
insert into D_PAYFORM (pay_id, pay_name) values (2, "KARTA PŁATNICZA");
insert into D_PAYFORM (pay_id, pay_name) values (3, "KREDYT");

/* Order 1001: lunch for two at table 5, paid in cash. */
insert into orders (orders_id, orders_date, operator_id, deliverer_id, orders_table, orders_discount, orders_sum, orders_print_fiscal)
  values (1001, "2024-03-14 13:42:00", 1, null, "5", 0, 109.50, null);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (1, 1001, 1, 0, "Żurek staropolski", 2, 16.50, 0, 33.00, 2);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (2, 1001, 1, 0, "Pierogi z kapustą i grzybami", 1, 27.00, 0, 27.00, 2);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (3, 1001, 0, 0, "Bez cebuli", 1, 0, 0, 0, 2);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (4, 1001, 1, 0, "Piwo Żywiec 0,5 l", 2, 13.00, 0, 26.00, 1);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (5, 1001, 1, 1, "Szarlotka z lodami", 1, 18.00, 0, 18.00, 2);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (6, 1001, 1, 0, "Woda źródlana gazowana", 1, 7.50, 0, 7.50, 1);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (7, 1001, 1, 0, "Sernik", 1, 16.00, 0, 16.00, 3);
insert into d_pay_payform (ppf_id, orders_id, pay_id, ppf_kwota) values (1, 1001, 1, 109.50);

/* Order 1002: take-away by a deliverer, 10 percent bill discount, paid by card. */
insert into orders (orders_id, orders_date, operator_id, deliverer_id, orders_table, orders_discount, orders_sum, orders_print_fiscal)
  values (1002, "2024-03-14 18:05:00", 2, 1, "WYNOS", 10, 54.00, null);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (8, 1002, 1, 0, "Gołąbki w sosie pomidorowym", 1.5, 24.00, 0, 36.00, 2);
insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, ora_num, ora_price, ora_discount, ora_sum_rap, vat_id)
  values (9, 1002, 1, 0, "Kompot z wiśni", 2, 9.00, 0, 18.00, 4);
insert into d_pay_payform (ppf_id, orders_id, pay_id, ppf_kwota) values (2, 1002, 2, 54.00);
