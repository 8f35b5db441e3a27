#include "frm_ricevi.h"
