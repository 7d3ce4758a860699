/* Stands in for the ODBC driver manager where a test must see the SQL
 * commands without it: it loads, but has none of its functions. */
int vesk_not_odbc(void) {
    return 0;
}
