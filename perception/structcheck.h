// Structure checks and clean-up of a record before it is built.
#pragma once

namespace hx::perception {

int correct(int check);           // 1 usable, 0 refused
int valcheck(int a);              // 0 valid, 1 problem (reported)
// mode 1: the FlexX restrictions; a violation ends the process (exit code 1).
void restrict(int mode, int recno);
void newtypes();
int rmfrag();                     // fragments removed
int neutral();                    // charges neutralised
int neutoxy();
void neutcn();
int neutnh();
void freexl();                    // frees the property list

}  // namespace hx::perception
