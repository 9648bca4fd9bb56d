namespace standin_anchor { int anchor = 0; }
