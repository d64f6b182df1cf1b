#include "sound_card.h"
