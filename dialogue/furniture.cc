/*
 * Asks for and shows the two kinds of order, the shared fields first and then each kind's own.
 * Answers go straight into the order's fields, and the total is worked out from them when shown.
 */
#include "dialogue/furniture.h"

namespace dialogue {

bool Furniture::enterDetails(Console &console) {
  console.write("\nEnter dimensions in inches");
  // The chain stops at the first question the input cannot answer, so later prompts are not
  // written and later fields keep their earlier values.
  return console.ask("\nEnter length :", length) && console.ask("Enter width :", width) &&
         console.ask("Enter height :", height) && console.ask("\nEnter quantity :", quantity);
}

void Furniture::showDetails(Console &console) const {
  console.show("\nThe length is :", length);
  console.show("\nThe wiidth is :", width);
  console.show("\nThe height is :", height);
  console.show("\nThe quantity is :", quantity);
}

bool Chair::enterDetails(Console &console) {
  // The call must name Furniture: unqualified, it would find this same method and recurse.
  return Furniture::enterDetails(console) && console.ask("\nEnter the desired colour :", colour) &&
         console.ask("Enter the price :", price);
}

void Chair::showDetails(Console &console) const {
  Furniture::showDetails(console);
  console.show("\nThe colour is :", colour);
  console.show("\nThe price is :", price);
  console.show("\nThe total price to be paid is :", totalPrice());
}

bool Bookshelf::enterDetails(Console &console) {
  return Furniture::enterDetails(console) && console.ask("\nEnter the no. of shelves :", shelves) &&
         console.ask("\nEnter the price :", price);
}

void Bookshelf::showDetails(Console &console) const {
  Furniture::showDetails(console);
  console.show("\nThe no. of shelves are :", shelves);
  console.show("\nThe price is : ", price);
  console.show("\nThe total price to be paid is :", totalPrice());
}

} // namespace dialogue
