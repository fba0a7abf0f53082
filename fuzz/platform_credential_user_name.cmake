# Typed sign-in names ("DOMAIN\user", "user@domain") of arbitrary bytes.
qm_add_fuzz_target(fuzz_credential_user_name SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_credential_user_name.cpp LIBS qm::platform_core)
