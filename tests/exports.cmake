# The add-on file exports the nine names of the translator protocol and
# nothing else.
set(HG_PROTOCOL_NAMES translatorName translatorInfo translatorVersion inputFormats outputFormats
	Identify Translate MakeConfig GetConfigMessage)
add_test(NAME AddonFile.ExportsExactlyTheProtocol
	COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh $<TARGET_FILE:Halvorengraphe>
		${HG_PROTOCOL_NAMES})
