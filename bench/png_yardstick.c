/* The yardstick of a small conversion: a minimal program that reads a
 * PNG with libpng and writes it again as a PNG, with nothing else to
 * load or set up. What halvorengraphe adds to a small picture's whole
 * process is held against it.
 *
 *   hg_png_yardstick IN.png OUT.png
 */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s IN.png OUT.png\n", argv[0]);
		return 2;
	}
	png_image image;
	memset(&image, 0, sizeof image);
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, argv[1])) {
		fprintf(stderr, "%s: %s\n", argv[1], image.message);
		return 1;
	}
	image.format = PNG_FORMAT_RGB;
	png_bytep pixels = malloc(PNG_IMAGE_SIZE(image));
	if (pixels == NULL || !png_image_finish_read(&image, NULL, pixels, 0, NULL)) {
		fprintf(stderr, "%s: %s\n", argv[1], pixels == NULL ? "out of memory" : image.message);
		return 1;
	}
	if (!png_image_write_to_file(&image, argv[2], 0, pixels, 0, NULL)) {
		fprintf(stderr, "%s: %s\n", argv[2], image.message);
		return 1;
	}
	free(pixels);
	return 0;
}
