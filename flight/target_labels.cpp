// PLACEHOLDER until target labels are built: the labels stay as they are.
#include "flight/target_labels.h"

void update_remote_label() {}
void update_local_label() {}
