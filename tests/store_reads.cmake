# The store-read tests change the file with the SQLite C interface as a second client.
target_link_libraries(store_reads_test PRIVATE ${CORVANT_SQLITE_TARGET})
