# Test files that run alone, with no other test beside them. Under a fully loaded machine their
# cases wait in vain for a reply that arrives when they run alone: the dataset grid model's block
# reads and the workspace window's undo after closing tabs. Both races are open faults; until
# they are mended these files must not share the machine with the rest of the suite.
set_tests_properties([==[src/dataset/DatasetGridModelTest]==] [==[src/workspace/ChartsWorkspaceMenusTest]==]
  PROPERTIES RUN_SERIAL TRUE)
