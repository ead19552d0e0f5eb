# The PNM translator's file exports the protocol's names and nothing else.
add_test(NAME PNMTranslatorFile.ExportsOnlyTheProtocol
	COMMAND sh -c "test \"$(nm -D --defined-only \"$1\" | awk '{print $3}' | sort | tr '\\n' ' ')\" = 'Identify Translate inputFormats outputFormats translatorInfo translatorName translatorVersion '"
		sh $<TARGET_FILE:PNMTranslator>)
