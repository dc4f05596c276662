-- The ferry line's object types: made before its tables, which use them.

-- The outer dimensions of a cargo container, in metres.
CREATE TYPE ferry_dims_t AS OBJECT (length_m NUMBER, width_m NUMBER, height_m NUMBER);
/
