# The add-on file exports the translator protocol and nothing else.
add_test(NAME AddonFile.ExportsExactlyTheProtocol
	COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh $<TARGET_FILE:Halvorengraphe>)
