/* A module whose code calls a function no library defines: loading it with
 * every symbol bound at once must fail. */
extern int function_that_no_library_defines(void);

int unresolved_caller(void)
{
    return function_that_no_library_defines();
}
