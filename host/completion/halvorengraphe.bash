# Completion for halvorengraphe in bash: the commands, each command's options,
# the values of the options that take a choice, and file names for the
# rest. The output types are asked of the program itself, so that they
# are those of the halvorengraphe being completed.

_halvorengraphe_types()
{
	"${COMP_WORDS[0]}" convert --help 2> /dev/null \
		| sed -n 's/.*Output type: \(.*\) (with -o.*/\1/p' | sed 's/,//g; s/ or / /'
}

_halvorengraphe()
{
	local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
	local command="" i
	for ((i = 1; i < COMP_CWORD; i++)); do
		case ${COMP_WORDS[i]} in
			convert | identify | thumbnail | list) command=${COMP_WORDS[i]}; break ;;
		esac
	done
	COMPREPLY=()

	case $prev in
		--aspect) COMPREPLY=($(compgen -W "normal correct" -- "$cur")); return ;;
		--colors) COMPREPLY=($(compgen -W "16 256" -- "$cur")); return ;;
		--palette) COMPREPLY=($(compgen -W "adaptive fixed" -- "$cur")); return ;;
		--dither) COMPREPLY=($(compgen -W "floyd-steinberg none" -- "$cur")); return ;;
		--channel-bits) COMPREPLY=($(compgen -W "8 4 3" -- "$cur")); return ;;
		--type) COMPREPLY=($(compgen -W "$(_halvorengraphe_types)" -- "$cur")); return ;;
		-o | --output-folder)
			compopt -o filenames 2> /dev/null
			COMPREPLY=($(compgen -d -- "$cur"))
			return ;;
		--files-from | --report | --report-append)
			compopt -o filenames 2> /dev/null
			COMPREPLY=($(compgen -f -- "$cur"))
			return ;;
		-j | --jobs | --fit | --scale | -s | --size | --max-pixels | --max-input | --user-name \
			| --comment) return ;;
	esac

	local options
	case $command in
		"") options="--aspect --colors --palette --dither --channel-bits --max-pixels --max-input
			-h --help --version" ;;
		convert) options="-o --output-folder --beside --type -j --jobs --fit --scale --files-from
			--keep-folders --shift-jis-names --null --skip-existing --report --report-append
			--user-name --comment -q --quiet -v --verbose --sync --aspect --colors --palette
			--dither --channel-bits --max-pixels --max-input -h --help" ;;
		identify) options="--json -v --verbose --aspect --max-pixels --max-input -h --help" ;;
		thumbnail) options="-s --size --max-pixels --max-input -h --help" ;;
		list) options="-h --help" ;;
	esac
	if [[ $cur == -* ]]; then
		COMPREPLY=($(compgen -W "$options" -- "$cur"))
	elif [ -z "$command" ]; then
		COMPREPLY=($(compgen -W "convert identify thumbnail list" -- "$cur"))
	elif [ "$command" != list ]; then
		compopt -o filenames 2> /dev/null
		COMPREPLY=($(compgen -f -- "$cur"))
	fi
}
complete -F _halvorengraphe halvorengraphe
