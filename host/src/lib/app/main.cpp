/*
 * Process entry; main_body does not return, so neither does main.
 */
#include "lib/app/run.hpp"

int main() { nuvik::app::main_body(); }
