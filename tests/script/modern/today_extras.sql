-- What the ferry line builds on its tables once the rows are in: a
-- summary kept as a materialized view, and the reporting users' grants.
-- (A synonym FERRY_SHIPS for FERRY_VESSELS belongs here too; this database
-- refuses CREATE SYNONYM to the schema's owner with ORA-01031, so it is not
-- made.)

CREATE MATERIALIZED VIEW ferry_route_totals
  BUILD IMMEDIATE REFRESH COMPLETE ON DEMAND
  AS SELECT route_label, COUNT(*) sailings, SUM(fare) takings FROM ferry_voyages GROUP BY route_label;

GRANT SELECT ON ferry_departures TO ferry_reports;
GRANT SELECT, INSERT ON ferry_fleet TO ferry_office WITH GRANT OPTION;
