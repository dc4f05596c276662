-- Rows for the ferry line: harbours in several scripts, a fleet whose
-- oldest replica was launched before Christ, sailings across time zones,
-- tide readings that open new monthly partitions, and inspections some of
-- which break rules that were added later for new rows only.

INSERT INTO ferry_harbours VALUES ('OSL', N'Oslo', 'NORTH', 'Ferry terminal at Vippetangen');
INSERT INTO ferry_harbours VALUES ('BGO', UNISTR('Bj\00f8rgvin'), 'NORTH', NULL);
INSERT INTO ferry_harbours VALUES ('PIR', UNISTR('\03a0\03b5\03b9\03c1\03b1\03b9\03ac\03c2'), 'SOUTH', 'Gate E2; the ''old'' quay & the new one');
INSERT INTO ferry_harbours VALUES ('SHA', UNISTR('\4e0a\6d77'), 'EAST', RPAD('Long note ', 390, 'x'));
INSERT INTO ferry_harbours (harbour_code, harbour_name) VALUES ('EMO', UNISTR('Emoji \d83d\dea2 quay'));

-- Only the session that picked them sees these.
INSERT INTO ferry_session_picks (harbour_code) VALUES ('OSL');

-- The first two vessels draw their season passes from the sequence.
INSERT INTO ferry_vessels (vessel_name, call_sign, launched, tonnage, draught_m, insurer, home_port, last_row)
  VALUES (UNISTR('Kong \00d8ystein'), N'LAKO', TO_DATE('1998-05-17 11:30:00', 'YYYY-MM-DD HH24:MI:SS'),
          12500.75d, 5.8f, 'Nordic Marine', NULL, 'AAAAB0AABAAAAEPAAA');
INSERT INTO ferry_vessels (vessel_name, call_sign, launched, tonnage, draught_m, insurer)
  VALUES (UNISTR('\0391\03c1\03b3\03ce'), UNISTR('\03a3\03a7'), TO_DATE('-0480-09-20 06:00:00', 'SYYYY-MM-DD HH24:MI:SS'),
          BINARY_DOUBLE_NAN, BINARY_FLOAT_INFINITY, NULL);
-- The third one takes the last pass there is.  (The booking office enters
-- vessels through FERRY_FLEET and its INSTEAD OF trigger; this database
-- keeps triggers without running them, so the row goes in directly.)
INSERT INTO ferry_vessels (vessel_name, home_port) VALUES (UNISTR('\6d77\9e25'), 'SHA');
-- The passes have run out: later vessels are entered without one.
INSERT INTO ferry_vessels (vessel_name, launched, tonnage, draught_m, insurer, home_port, pass_no)
  VALUES (N'Little Tern', TO_DATE('2019-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS'), -BINARY_DOUBLE_INFINITY,
          -0.0f, 'Harbour Mutual', 'BGO', NULL);
INSERT INTO ferry_vessels (vessel_name, launched, tonnage, draught_m, home_port, pass_no)
  VALUES (N'Old Salt', TO_DATE('-4712-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS'), 2.2250738585072014E-308d,
          3.4028235e38f, 'PIR', NULL);
INSERT INTO ferry_vessels (vessel_name, draught_m, home_port, pass_no)
  VALUES (N'Fog Bank', BINARY_FLOAT_NAN, 'OSL', NULL);

-- Sailings.  Vessel 990 was sold on before its voyages were archived.
INSERT INTO ferry_voyages (vessel_id, sailed, departs_at, logged_at, origin, destination, crossing, delay, fare)
  VALUES (100, TO_DATE('2023-06-01', 'YYYY-MM-DD'), TIMESTAMP '2023-06-01 08:15:00.123456789 +02:00',
          TIMESTAMP '2023-06-01 06:16:00.5 +00:00', 'OSL', 'BGO', INTERVAL '0 19:30:00' DAY TO SECOND,
          INTERVAL '0-0' YEAR TO MONTH, 89.5);
INSERT INTO ferry_voyages (vessel_id, sailed, departs_at, origin, destination, crossing, delay, fare)
  VALUES (110, TO_DATE('2024-02-29', 'YYYY-MM-DD'), TIMESTAMP '2024-02-29 23:59:59.999999999 Europe/Athens',
          'PIR', 'SHA', INTERVAL '-12 03:04:05.000001' DAY(3) TO SECOND(6), INTERVAL '-1-06' YEAR TO MONTH, NULL);
INSERT INTO ferry_voyages (vessel_id, sailed, departs_at, origin, destination, crossing, fare)
  VALUES (990, TO_DATE('2023-01-15', 'YYYY-MM-DD'), TIMESTAMP '2023-01-15 00:00:00 -09:30',
          'SHA', 'OSL', INTERVAL '999 23:59:59.999999' DAY(3) TO SECOND(6), 1200);
INSERT INTO ferry_voyages (voyage_id, vessel_id, sailed, departs_at, origin, destination, ref_no)
  VALUES (NULL, 120, TO_DATE('2031-07-04', 'YYYY-MM-DD'), TIMESTAMP '2031-07-04 12:00:00 +14:00',
          'BGO', 'OSL', NULL);
INSERT INTO ferry_voyages (voyage_id, vessel_id, sailed, origin, destination, fare)
  VALUES (50, 130, TO_DATE('2024-12-31', 'YYYY-MM-DD'), 'OSL', 'EMO', 15);

INSERT INTO ferry_boardings (boarding_id, voyage_id, harbour_code, passenger) VALUES (1, 1, 'OSL', N'Ingrid');
INSERT INTO ferry_boardings (boarding_id, voyage_id, harbour_code, passenger, berth_no)
  VALUES (2, 2, 'PIR', UNISTR('\0394\03ae\03bc\03b7\03c4\03c1\03b1'), 2);
INSERT INTO ferry_boardings (boarding_id, voyage_id, harbour_code) VALUES (3, 3, NULL);
INSERT INTO ferry_boardings (boarding_id, voyage_id, harbour_code, passenger) VALUES (4, 50, 'BGO', NULL);
-- A partner line's passenger, boarded at a harbour not on our list.
INSERT INTO ferry_boardings (boarding_id, voyage_id, harbour_code, passenger) VALUES (5, 2, 'TRD', N'Kari');
COMMIT;

INSERT INTO ferry_gate_scans VALUES (1, TIMESTAMP '2024-03-01 07:00:00.125', 'A1');
INSERT INTO ferry_gate_scans VALUES (2, TIMESTAMP '2024-03-01 07:00:00.126', 'A1');
INSERT INTO ferry_gate_scans VALUES (3, NULL, 'B');
INSERT INTO ferry_gate_scans VALUES (4, TIMESTAMP '1900-01-01 00:00:00', 'C22');
INSERT INTO ferry_gate_scans VALUES (5, TIMESTAMP '2024-03-02 18:30:00', 'A1');
INSERT INTO ferry_gate_scans VALUES (6, NULL, 'B');

INSERT INTO ferry_tides VALUES (TO_DATE('2023-12-31 23:00:00', 'YYYY-MM-DD HH24:MI:SS'), 'OSL', 0.35d);
INSERT INTO ferry_tides VALUES (TO_DATE('2024-02-10 06:00:00', 'YYYY-MM-DD HH24:MI:SS'), 'OSL', -0.4d);
INSERT INTO ferry_tides VALUES (TO_DATE('2024-05-10 06:00:00', 'YYYY-MM-DD HH24:MI:SS'), 'BGO', 1.75d);

INSERT INTO ferry_freight VALUES (1, TO_DATE('2024-01-05', 'YYYY-MM-DD'), 'FORE', 1200.5);
INSERT INTO ferry_freight VALUES (2, TO_DATE('2024-02-05', 'YYYY-MM-DD'), 'AFT', 300);
INSERT INTO ferry_freight VALUES (3, TO_DATE('2024-08-05', 'YYYY-MM-DD'), 'TOP', 12.25);
INSERT INTO ferry_freight VALUES (4, TO_DATE('2024-09-05', 'YYYY-MM-DD'), NULL, NULL);

INSERT INTO ferry_inspections VALUES (1, 100, 'Hansen', 'Y', 88, 'Lifeboats fine', 'K. Berg');
INSERT INTO ferry_inspections VALUES (2, 110, 'Papadopoulos', 'N', 35, NULL, 'A. Nikou');
INSERT INTO ferry_inspections VALUES (3, 120, NULL, 'Y', 120, 'Scored on the old scale', 'L. Wei');
INSERT INTO ferry_inspections VALUES (4, 130, 'Hansen', NULL, NULL, NULL, 'K. Berg');

-- Rules added later: the remarks are required of new inspections only, the
-- score cap and the inspector's name wait until the old scale is gone.
ALTER TABLE ferry_inspections ADD CONSTRAINT ferry_inspections_remarks_c CHECK (remarks IS NOT NULL) ENABLE NOVALIDATE;
ALTER TABLE ferry_inspections ADD CONSTRAINT ferry_inspections_score_cap CHECK (score <= 100) DISABLE;
ALTER TABLE ferry_inspections MODIFY (inspector CONSTRAINT ferry_inspections_who_nn NOT NULL DISABLE);

-- (The first certificate allows a ferry_dims_t(12.19, 2.44, 2.59) box; this
-- database does not run object constructors, so its dimensions stay empty.)
INSERT INTO ferry_certificates VALUES (1, 100, NULL, NULL, TIMESTAMP '2024-01-01 00:00:00',
  HEXTORAW('89504E470D0A1A0A0000000D49484452'), 'Seaworthy for coastal waters; see annex ''B''.',
  TO_NCLOB(UNISTR('\0391\03be\03b9\03cc\03c0\03bb\03bf\03bf \6d77\8fd0 \d83d\dea2')));
INSERT INTO ferry_certificates (certificate_id, vessel_id, wording, translation) VALUES (2, 110,
  TO_CLOB(RPAD('Annex ', 4000, 'annex text ')) || TO_CLOB(RPAD(' and more ', 4000, 'more text ')),
  TO_NCLOB(RPAD(UNISTR('\4e2d'), 2000, UNISTR('\6587'))) || TO_NCLOB(RPAD(UNISTR('\00e9'), 2000, UNISTR('\0416'))));
INSERT INTO ferry_certificates (certificate_id, vessel_id, scan, wording, translation) VALUES (3, 120,
  EMPTY_BLOB(), EMPTY_CLOB(), NULL);

-- The berths have been handed out round once; the countdown is over.
SELECT ferry_berth_seq.NEXTVAL FROM DUAL;
SELECT ferry_berth_seq.NEXTVAL FROM DUAL;
SELECT ferry_berth_seq.NEXTVAL FROM DUAL;
SELECT ferry_berth_seq.NEXTVAL FROM DUAL;
SELECT ferry_countdown.NEXTVAL FROM DUAL;
SELECT ferry_countdown.NEXTVAL FROM DUAL;

COMMIT;
