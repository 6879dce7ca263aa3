// Target labels.
#pragma once

void update_remote_label();
void update_local_label();
