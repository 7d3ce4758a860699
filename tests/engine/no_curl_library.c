/* Stands in for libcurl where a test must see the mail commands without it:
 * it loads, but has none of libcurl's functions. */
int vesk_not_curl(void) { return 0; }
