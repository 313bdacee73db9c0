/* Tables of the point-of-sale database that the print server reads and writes (SQL dialect 1:
   TIMESTAMP is its DATE: a date and a time, NUMERIC(15,2) is stored as double precision). */

/* The job queue. kolejka has a numeric default: rows stored from TCP requests leave it out. */
create table paragony (
  orders_id integer,
  terminal_id integer,
  poprawny char(1),
  fiskalna varchar(20),
  port integer,
  kolejka integer default 0,
  POS_ID integer,
  data_od timestamp,
  data_do timestamp
);
/* The poll selects by terminal_id every second: without this index it reads the whole table. */
create index paragony_terminal on paragony (terminal_id);

create table d_vat (
  vat_id integer not null primary key,
  vat_percent numeric(15,2),
  vat_name varchar(20)
);

create table operator (
  operator_id integer not null primary key,
  operator_name varchar(60),
  grpuzy_id integer
);

/* Rights of user groups: group of rights, right, value ("T" allowed). */
create table pos_d_uprawnienia (
  grpuzy_id integer not null,
  grupyupr_id integer not null,
  tupr_id integer not null,
  upr_value varchar(10)
);

create table orders (
  orders_id integer not null primary key,
  orders_date timestamp,
  operator_id integer,
  deliverer_id integer,
  orders_table varchar(20),
  orders_discount numeric(15,2) default 0,
  orders_sum numeric(15,2),
  orders_print_fiscal integer
);

create table d_ord_articles (
  ora_id integer not null primary key,
  ORDERS_ID integer not null,
  ORA_IS_ARTICLE smallint default 1,
  ORA_VOIDED smallint default 0,
  ora_name varchar(60),
  ora_num numeric(15,3),
  ora_price numeric(15,2),
  ora_discount numeric(15,2) default 0,
  ora_sum_rap numeric(15,2),
  vat_id integer
);

create table D_PAYFORM (
  pay_id integer not null primary key,
  pay_name varchar(40)
);

create table d_pay_payform (
  ppf_id integer not null primary key,
  orders_id integer not null,
  pay_id integer,
  ppf_kwota numeric(15,2)
);
commit;
