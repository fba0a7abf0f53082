/* A loadable module for the loader tests: built twice under two names with
 * MODULE_ANSWER set apart, so that the same export name gives different
 * answers in the two modules. */
static int calls;

int module_answer(void)
{
    return MODULE_ANSWER;
}

int module_calls(void)
{
    return ++calls;
}
