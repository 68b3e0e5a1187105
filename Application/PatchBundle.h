#pragma once
// The program's optional ".patch" companion: "<bundle>.patch" beside the
// program's bundle, else a bundle of that name in its built-in plug-ins
// folder. Loading it runs its code; the program uses none of its classes.
// Nothing is said when there is none; one that others could change is
// skipped, logged and named in an alert.

void loadPatchBundle();
