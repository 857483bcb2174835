#include "dialogue/furniture.h"

namespace dialogue {

bool Furniture::enterDetails(Console &console) {
  console.write("\nEnter dimensions in inches");
  return console.ask("\nEnter length :", length) && console.ask("Enter width :", width) &&
         console.ask("Enter height :", height) && console.ask("\nEnter quantity :", quantity);
}

void Furniture::showDetails(Console &console) const {
  console.write("\nThe length is :");
  console.write(length);
  console.write("\nThe wiidth is :");
  console.write(width);
  console.write("\nThe height is :");
  console.write(height);
  console.write("\nThe quantity is :");
  console.write(quantity);
}

bool Chair::enterDetails(Console &console) {
  return Furniture::enterDetails(console) && console.ask("\nEnter the desired colour :", colour) &&
         console.ask("Enter the price :", price);
}

void Chair::showDetails(Console &console) const {
  Furniture::showDetails(console);
  console.write("\nThe colour is :");
  console.write(colour);
  console.write("\nThe price is :");
  console.write(price);
  console.write("\nThe total price to be paid is :");
  console.write(totalPrice());
}

bool Bookshelf::enterDetails(Console &console) {
  return Furniture::enterDetails(console) && console.ask("\nEnter the no. of shelves :", shelves) &&
         console.ask("\nEnter the price :", price);
}

void Bookshelf::showDetails(Console &console) const {
  Furniture::showDetails(console);
  console.write("\nThe no. of shelves are :");
  console.write(shelves);
  console.write("\nThe price is : ");
  console.write(price);
  console.write("\nThe total price to be paid is :");
  console.write(totalPrice());
}

} // namespace dialogue
